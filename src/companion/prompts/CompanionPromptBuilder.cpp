/*
 * Assembles prompts by joining fixed texts with what is known about the turn. withContextBlocks
 * starts from a base prompt and adds a block for each store that has something to say, then humour
 * and meeting texts chosen from the request's traits. The static functions wrap a transcript,
 * selected text or field description in the matching fixed pieces. userTextWithTimeLine adds the
 * clock to the user's text and relies on isoTime for the offset.
 */
#include "companion/prompts/CompanionPromptBuilder.h"

#include "companion/prompts/CompanionPromptTexts.h"
#include "core/YorbDebugLog.h"
#include "platform/LogText.h"

#include <algorithm>
#include <cstdlib>

namespace kolvi {

namespace {

using Texts = CompanionPromptTexts;

// Goes before the blocks from the stores only; the humour and meeting texts begin with their own
// blank line.
const QString blockSeparator = QStringLiteral("\n\n");

QString fieldDescription(const std::optional<FocusedTextInputInfo>& fieldInfo)
{
    QStringList descriptions;
    const auto describe = [&](const QString& name, const std::optional<QString>& value) {
        // Trimming only decides whether a value is blank; the value itself is passed on with its
        // spaces.
        if (value && !value->trimmed().isEmpty())
            descriptions.append(name + LogText::quoted(*value));
    };
    if (fieldInfo) {
        describe(QStringLiteral("placeholder: "), fieldInfo->placeholderText);
        describe(QStringLiteral("field label: "), fieldInfo->fieldLabel);
    }
    return descriptions.isEmpty() ? Texts::defaultFieldDescription : descriptions.join(QStringLiteral(", "));
}

} // namespace

CompanionPromptBuilder::CompanionPromptBuilder(KnowledgeStores stores, YorbDebugLog& log) : m_stores(stores), m_log(log)
{
}

// An empty block adds neither separator nor log line, so with empty stores and no traits set the
// base prompt comes back unchanged, apart from the meeting text on a desktop that supports it.
CompanionPromptBuilder::SystemPrompt CompanionPromptBuilder::withContextBlocks(const QString& basePrompt,
                                                                               const Request& request) const
{
    const auto logRoute = [this](const QString& line) { m_log.log(YorbDebugLog::Category::route, line); };
    SystemPrompt prompt{basePrompt};

    if (const QString memory = m_stores.memory.promptBlock(request.frontBundleIdentifier); !memory.isEmpty()) {
        prompt.text += blockSeparator + memory;
        logRoute(QStringLiteral("memory injected (%1 facts)").arg(m_stores.memory.itemCount()));
    }
    if (const QString skills = m_stores.skills.promptSection(); !skills.isEmpty()) {
        prompt.text += blockSeparator + skills;
        logRoute(QStringLiteral("skills injected (%1 active)").arg(m_stores.skills.activeSkillCount()));
    }
    if (const QString resume = m_stores.session.resumePromptLine(); !resume.isEmpty()) {
        prompt.text += blockSeparator + resume;
        logRoute(QStringLiteral("resume context injected"));
    }
    // Empty when no humour applies, so it can be appended without a check.
    prompt.text += humourBlocks(request);

    if (request.supportsMeetingTranscription) {
        // Needed even when the request does not mention meetings, since the model must not claim
        // to have started a transcription.
        prompt.text += Texts::meetingNoToolPromptBlock;
        if (request.traits.mentionsMeetings) {
            prompt.text += Texts::meetingCapabilityPromptBlock;
            // Records that the block was added, not that the model's reply really made the offer.
            prompt.didOfferMeetingTranscription = true;
            logRoute(QStringLiteral("meeting capability info injected"));
        }
    }
    return prompt;
}

// At most one kind of humour a turn: a joke request wins over roast mode, which wins over a
// one-off roast.
QString CompanionPromptBuilder::humourBlocks(const Request& request) const
{
    if (request.traits.isJokeRequest) {
        m_log.log(YorbDebugLog::Category::route, QStringLiteral("joke request injected (roast opener suppressed)"));
        // The full roast block is left out here, so a short addition tells the model that roast
        // mode is on and that the joke must come first.
        return request.isRoastModeEnabled ? Texts::jokeRequestPromptBlock + Texts::jokeRoastModePromptBlock
                                          : Texts::jokeRequestPromptBlock;
    }
    if (request.isRoastModeEnabled) {
        m_log.log(YorbDebugLog::Category::route, QStringLiteral("roast mode injected (toggle on)"));
        return Texts::roastModePromptBlock;
    }
    if (request.traits.isRoastRequest) {
        m_log.log(YorbDebugLog::Category::route, QStringLiteral("one-off roast injected"));
        return Texts::oneOffRoastPromptBlock;
    }
    return {};
}

// The three pieces form one sentence: without field details it reads "The user spoke into a text
// input field." before the rules begin.
QString CompanionPromptBuilder::makeDictationPrompt(const std::optional<FocusedTextInputInfo>& fieldInfo)
{
    return Texts::dictationOpening + fieldDescription(fieldInfo) + Texts::dictationRules;
}

// Plain joining rather than arg() keeps a "%1" in the selected text or the transcript as it is.
QString CompanionPromptBuilder::makeImprovementPrompt(const QString& textToImprove, const QString& transcript)
{
    return Texts::improvementOpening + textToImprove + Texts::improvementRequestLine + transcript
        + Texts::improvementFormat;
}

QString CompanionPromptBuilder::makeFollowUpPrompt(const QString& textToImprove, const QString& transcript)
{
    return Texts::followUpOpening + textToImprove + Texts::followUpRequestLine + transcript + Texts::followUpDecision;
}

QString CompanionPromptBuilder::userTextWithTimeLine(const QString& transcript, const QDateTime& now,
                                                     const QTimeZone& zone, const QLocale& locale)
{
    // Converts the same instant to the given zone, so the spoken-style date and the ISO time below
    // agree whatever zone now came in.
    const QDateTime local = now.toTimeZone(zone);
    return transcript + QStringLiteral("\n\nright now it is ")
        + locale.toString(local, QStringLiteral("dddd, MMMM d, yyyy 'at' h:mm AP")) + QStringLiteral(", timezone ")
        + QString::fromUtf8(zone.id()) + QStringLiteral(" (current ISO time ") + isoTime(now, zone)
        + QStringLiteral("). use this to resolve relative dates and times, and to build ISO 8601 datetimes with "
                         "the correct timezone offset.");
}

QString CompanionPromptBuilder::isoTime(const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime local = now.toTimeZone(zone);
    const int offsetSeconds = local.offsetFromUtc();
    QString offset = QStringLiteral("Z");
    if (offsetSeconds != 0) {
        // The sign is written separately, so the parts must be positive: an offset of -12600
        // seconds gives 210 minutes, then 3 and 30, hence "-03:30". Without abs the remainder
        // would bring a second minus sign.
        const int minutes = std::abs(offsetSeconds) / 60;
        offset = QStringLiteral("%1%2:%3")
                     .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                     .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                     .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + offset;
}

} // namespace kolvi
