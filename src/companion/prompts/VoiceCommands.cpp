/*
 * Decides whether a spoken request is one of a few fixed commands or should go on to the language
 * model. recognise runs the tests in order and returns at the first that holds; the tests
 * normalise the transcript themselves and compare it with a phrase table under a word limit. The
 * only state involved belongs to the caller: whether a meeting runs, and a pending offer that
 * recognise uses up through a callback.
 */
#include "companion/prompts/VoiceCommands.h"

#include "companion/prompts/PhraseText.h"

#include <algorithm>

namespace kolvi {

namespace {

using PhraseText::containsAny;
using PhraseText::wordCount;

// The limit is inclusive. With the limit of ten for keys, "what keys should i hold down to talk to
// you" has ten words and passes, while one more word leaves it to the model.
bool isShortTextContaining(const QString& transcript, qsizetype wordLimit, const QStringList& phrases)
{
    const QString text = PhraseText::normalized(transcript);
    return wordCount(text) <= wordLimit && containsAny(text, phrases);
}

// Asked as a question ("can you stop transcribing"), a meeting phrase is a request for the model.
bool isMeetingCommand(const QString& transcript, const QStringList& phrases)
{
    // Normalised once here because isAbilityQuestion expects text in that form and does not
    // normalise it itself.
    const QString text = PhraseText::normalized(transcript);
    return wordCount(text) <= 10 && !VoiceCommands::isAbilityQuestion(text) && containsAny(text, phrases);
}

} // namespace

const QStringList VoiceCommands::keysPhrases = {
    QStringLiteral("which keys"),
    QStringLiteral("what keys"),
    QStringLiteral("which key do"),
    QStringLiteral("what key do"),
    QStringLiteral("what shortcut"),
    QStringLiteral("which shortcut"),
    QStringLiteral("keyboard shortcut"),
    QStringLiteral("what buttons"),
    QStringLiteral("which buttons"),
    QStringLiteral("what do i press"),
    QStringLiteral("what do i hold"),
    QStringLiteral("how do i talk to you"),
    QStringLiteral("how do i activate you"),
    QStringLiteral("how do i dictate"),
    QStringLiteral("hot key"),
    QStringLiteral("hotkey"),
};

const QStringList VoiceCommands::capabilitiesPhrases = {
    QStringLiteral("what can you do"),         QStringLiteral("what can kolvi do"),
    QStringLiteral("what can you help"),       QStringLiteral("what do you do"),
    QStringLiteral("what are you able to"),    QStringLiteral("what are your capabilities"),
    QStringLiteral("what are you capable of"), QStringLiteral("what can i ask"),
    QStringLiteral("what can i say"),          QStringLiteral("show me what you can do"),
    QStringLiteral("how can you help"),        QStringLiteral("what can you help me with"),
};

// Despite the name, these are looked for anywhere in the text, so "hey can you stop transcribing"
// counts as a question as well. Adding an entry here narrows both meeting commands, since each of
// them is refused when one matches.
const QStringList VoiceCommands::abilityOpeners = {
    QStringLiteral("can you"),        QStringLiteral("can kolvi"),       QStringLiteral("could you"),
    QStringLiteral("are you able"),   QStringLiteral("are you capable"), QStringLiteral("do you know how"),
    QStringLiteral("do you support"), QStringLiteral("is it possible"),  QStringLiteral("would you be able"),
};

const QStringList VoiceCommands::meetingStopPhrases = {
    QStringLiteral("stop transcribing"),          QStringLiteral("stop taking notes"),
    QStringLiteral("stop the transcription"),     QStringLiteral("end the meeting"),
    QStringLiteral("end the transcription"),      QStringLiteral("finish the meeting"),
    QStringLiteral("wrap up the meeting"),        QStringLiteral("meeting is over"),
    QStringLiteral("stop recording the meeting"),
};

// A text may hold a stop and a start phrase, as in "stop recording the meeting and start
// transcribing". While a meeting runs it is a stop, otherwise a start, because recognise tests
// stops only during a meeting.
const QStringList VoiceCommands::meetingStartPhrases = {
    QStringLiteral("start transcribing"),     QStringLiteral("start the transcription"),
    QStringLiteral("start transcription"),    QStringLiteral("start recording the meeting"),
    QStringLiteral("begin transcribing"),     QStringLiteral("transcribe this"),
    QStringLiteral("transcribe the meeting"), QStringLiteral("transcribe the call"),
    QStringLiteral("take notes on this"),     QStringLiteral("take notes for this"),
    QStringLiteral("take meeting notes"),     QStringLiteral("start taking notes"),
    QStringLiteral("record this meeting"),    QStringLiteral("start the meeting notes"),
    QStringLiteral("listen to this meeting"),
};

// Words as general as "start" or "yes" are acceptable here because recognise consults this table
// only when an offer was pending.
const QStringList VoiceCommands::acceptPhrases = {
    QStringLiteral("start it"),     QStringLiteral("start"),       QStringLiteral("start now"),
    QStringLiteral("start please"), QStringLiteral("go ahead"),    QStringLiteral("go for it"),
    QStringLiteral("do it"),        QStringLiteral("yes"),         QStringLiteral("yeah"),
    QStringLiteral("yep"),          QStringLiteral("sure"),        QStringLiteral("please do"),
    QStringLiteral("yes please"),   QStringLiteral("okay do it"),  QStringLiteral("let's go"),
    QStringLiteral("begin"),        QStringLiteral("sounds good"),
};

std::optional<VoiceCommands::Command> VoiceCommands::recognise(const QString& transcript, bool isTranscribingMeeting,
                                                               const std::function<bool()>& takeMeetingOffer)
{
    if (isKeysQuestion(transcript))
        return Command::keysWalkthrough;
    if (isCapabilitiesQuestion(transcript))
        return Command::capabilitiesIntro;
    // With no meeting running, "stop transcribing" is not a command and falls through to the later
    // tests.
    if (isTranscribingMeeting && isStopMeetingCommand(transcript))
        return Command::stopMeeting;
    // Called on its own line, not inside the condition below, because it also ends the offer:
    // short-circuiting on a start command, or returning early during a meeting, would leave the
    // offer standing for a later "yes". A keys or capabilities question returns before this point,
    // so the offer survives it. The callback must not be empty, as calling an empty std::function
    // throws.
    const bool offered = takeMeetingOffer();
    // While a meeting runs, a start is a request for the model.
    if (isTranscribingMeeting)
        return std::nullopt;
    if (isStartMeetingCommand(transcript) || (offered && isAcceptingMeetingOffer(transcript)))
        return Command::startMeeting;
    return std::nullopt;
}

bool VoiceCommands::isKeysQuestion(const QString& transcript)
{
    return isShortTextContaining(transcript, 10, keysPhrases);
}

bool VoiceCommands::isCapabilitiesQuestion(const QString& transcript)
{
    return isShortTextContaining(transcript, 9, capabilitiesPhrases);
}

bool VoiceCommands::isAbilityQuestion(const QString& normalizedText)
{
    return containsAny(normalizedText, abilityOpeners);
}

bool VoiceCommands::isStopMeetingCommand(const QString& transcript)
{
    return isMeetingCommand(transcript, meetingStopPhrases);
}

bool VoiceCommands::isStartMeetingCommand(const QString& transcript)
{
    return isMeetingCommand(transcript, meetingStartPhrases);
}

bool VoiceCommands::isAcceptingMeetingOffer(const QString& transcript)
{
    // Punctuation has to go first: in "yes, please" the comma would stand where the prefix test
    // below expects a blank.
    const QString text = PhraseText::normalizedWithoutPunctuation(transcript);
    if (wordCount(text) > 4)
        return false;
    return std::any_of(acceptPhrases.begin(), acceptPhrases.end(), [&](const QString& phrase) {
        // The added blank makes the phrase end at a word boundary, so "yes please" is accepted
        // through "yes" but "yesterday" is not.
        return text == phrase || text.startsWith(phrase + QLatin1Char(' '));
    });
}

} // namespace kolvi
