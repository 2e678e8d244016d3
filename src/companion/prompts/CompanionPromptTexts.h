#pragma once

#include <QString>
#include <QStringList>

namespace kolvi {

// The fixed texts the companion sends the language model, in the product's voice. Every block
// appended to a prompt begins with its own blank line.
class CompanionPromptTexts {
public:
    // The base prompt of agent turns: voice, conversation rules, memory and resume tags, drawing
    // tags, tool use, the guided walkthrough and mission labels.
    static const QString companionSystemPrompt;

    static const QString jokeRequestPromptBlock;
    // After the joke block when roast mode is on.
    static const QString jokeRoastModePromptBlock;
    static const QString roastModePromptBlock;
    static const QString oneOffRoastPromptBlock;
    static const QString meetingNoToolPromptBlock;
    static const QString meetingCapabilityPromptBlock;
    // Plain substrings of the lowercased request ("recording" and "transcription" count).
    static const QStringList meetingRequestWords;

    // The dictation prompt is opening + field description + rules.
    static const QString dictationOpening;
    static const QString dictationRules;
    static const QString defaultFieldDescription;

    // The improvement prompt is opening + text + request line + request + format.
    static const QString improvementOpening;
    static const QString improvementRequestLine;
    static const QString improvementFormat;

    // The follow-up prompt is opening + text + request line + request + decision (which closes
    // the quote the request line opened).
    static const QString followUpOpening;
    static const QString followUpRequestLine;
    static const QString followUpDecision;
};

} // namespace kolvi
