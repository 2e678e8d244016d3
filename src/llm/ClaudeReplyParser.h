#pragma once

#include "llm/MeetingSummaryReply.h"

#include <QJsonDocument>
#include <QString>

#include <optional>

namespace kolvi {

// Reads the whole (non-streamed) replies of the short requests.
class ClaudeReplyParser {
public:
    // The "text" of the first block of "content" whose "type" is "text"; none when the reply has no
    // such block or its text is not a string.
    static std::optional<QString> firstText(const QJsonDocument& reply);

    // The acknowledgment line, trimmed; empty when the reply carries no text.
    static QString acknowledgment(const QJsonDocument& reply);

    // The meeting summary from the "TITLE:", "SUMMARY:", "ACTION:" and "REMEMBER:" lines.
    static MeetingSummaryReply meetingSummary(const QJsonDocument& reply);
    static MeetingSummaryReply meetingSummaryText(const QString& text);
};

} // namespace kolvi
