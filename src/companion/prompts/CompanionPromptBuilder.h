#pragma once

#include "companion/prompts/RequestTraits.h"
#include "knowledge/KnowledgeStores.h"
#include "speech/focus/FocusedTextInputInfo.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace kolvi {

class YorbDebugLog;

// Puts together what a turn sends the model: the base prompt of its mode, the context blocks
// after it, and the user text with the current time. Keeps no state: every turn reads the stores
// afresh, so a change in the panel counts from the next turn.
class CompanionPromptBuilder {
public:
    // What the turn knows of its request.
    struct Request {
        QString transcript{};
        RequestTraits traits{};
        // The application in front at the press.
        std::optional<QString> frontBundleIdentifier{};
        bool isRoastModeEnabled = false;
        // This desktop can transcribe meetings.
        bool supportsMeetingTranscription = false;
    };
    struct SystemPrompt {
        QString text;
        // The meeting capability was offered, so a short yes next time accepts it.
        bool didOfferMeetingTranscription = false;
    };

    CompanionPromptBuilder(KnowledgeStores stores, YorbDebugLog& log);

    // Appends memory, skills, resume, humour and meeting blocks in that order, logging each.
    SystemPrompt withContextBlocks(const QString& basePrompt, const Request& request) const;

    static QString makeDictationPrompt(const std::optional<FocusedTextInputInfo>& fieldInfo);
    static QString makeImprovementPrompt(const QString& textToImprove, const QString& transcript);
    // For a request about the improved text still shown in the panel.
    static QString makeFollowUpPrompt(const QString& textToImprove, const QString& transcript);

    // The transcript followed by the current date, time zone and ISO time, from which the model
    // resolves relative dates and builds datetimes with the right offset.
    static QString userTextWithTimeLine(const QString& transcript, const QDateTime& now,
                                        const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                        const QLocale& locale = QLocale());
    // Internet date-time: seconds, "Z" for a zero offset, else "+hh:mm".
    static QString isoTime(const QDateTime& now, const QTimeZone& zone);

private:
    QString humourBlocks(const Request& request) const;

    KnowledgeStores m_stores;
    YorbDebugLog& m_log;
};

} // namespace kolvi
