#pragma once

#include "llm/AgentParsedToolCall.h"
#include "llm/ConversationTurn.h"
#include "llm/LabeledImage.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kolvi {

// The agent loop's side of the model's message format: the content blocks, the first messages of a
// turn, the assistant message that replays a reply and the mission label of a reply. Pure functions
// of their arguments.
class AgentMessages {
public:
    static QJsonObject textBlock(const QString& text);
    static QJsonObject imageBlock(const QByteArray& data, const QString& mediaType);
    // "image/png" for data that starts with the PNG signature, else "image/jpeg".
    static QString mediaType(const QByteArray& data);

    // The past exchanges, oldest first, then the current request with its screenshots.
    static QJsonArray buildInitialMessages(const QList<ConversationTurn>& conversationHistory,
                                           const QList<LabeledImage>& images, const QString& userTranscript);
    // The model's own thinking, text and calls, sent back before the results of those calls.
    static QJsonObject buildAssistantMessage(const QString& text, const QList<AgentParsedToolCall>& toolCalls,
                                             const QList<QJsonObject>& replayBlocks);

    // The label of the first "[MISSION: …]" tag, trimmed; none when it is missing, open or blank.
    static std::optional<QString> extractMission(const QString& text);
};

} // namespace kolvi
