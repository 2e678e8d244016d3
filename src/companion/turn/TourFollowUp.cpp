/*
 * Runs one follow-up as a chain of awaits: a short delay, the access token, the screenshots, the
 * model's reply, then the pointer and the speech. Between these steps the code tests that the
 * object still lives and that the token has not fired, since the turn may have ended meanwhile.
 * The pointer is moved and the exchange remembered before speech is dealt with, so both happen
 * even when the text stays unspoken.
 */
#include "companion/turn/TourFollowUp.h"

#include "companion/pointing/Pointing.h"
#include "companion/pointing/TagPlacement.h"
#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/prompts/ReplyTagParser.h"
#include "companion/services/SpeechPlayback.h"
#include "companion/state/VoiceState.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/TurnAssembly.h"
#include "companion/turn/TurnControl.h"
#include "core/AuthTypes.h"
#include "core/YorbDebugLog.h"
#include "platform/ClockDelay.h"

#include <QPointer>

namespace kolvi {

TourFollowUp::TourFollowUp(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{
}

QCoro::Task<> TourFollowUp::continueTourAfterClick(CancelTokenPtr cancel)
{
    const QPointer<TourFollowUp> self(this);
    ClockDelay pause(m_c.clock, delay, this, cancel);
    co_await pause;
    if (!self || cancel->isCancelled())
        co_return;
    QCoro::Task<std::optional<QString>> fetchingToken = m_c.accessToken();
    const std::optional<QString> token = co_await fetchingToken;
    if (!self || cancel->isCancelled())
        co_return;
    if (!token) {
        m_c.log.log(YorbDebugLog::Category::error, noValidSignIn().description);
        m_c.pointing.clearDetectedElement();
        co_return;
    }
    QCoro::Task<Result<QList<CompanionScreenCapture>>> capturing = m_c.captureScreens(captureMaxDimension);
    const Result<QList<CompanionScreenCapture>> captured = co_await capturing;
    if (!self || cancel->isCancelled())
        co_return;
    // A failed capture becomes an empty list, so it ends the same way as a capture without
    // screens.
    const QList<CompanionScreenCapture> captures =
        captured.isSuccess() ? captured.value() : QList<CompanionScreenCapture>();
    if (captures.isEmpty()) {
        m_c.pointing.clearDetectedElement();
        co_return;
    }
    QCoro::Task<std::optional<QString>> asking = askForNextStep(captures, token, cancel);
    const std::optional<QString> reply = co_await asking;
    // An absent reply stands for cancellation, failure or empty text alike; askForNextStep has
    // already taken the pointer away where that is due.
    if (!self || !reply)
        co_return;

    const ReplyTagParser::PointingTags parsed = ReplyTagParser::parsePointingTags(*reply);
    // Takes the same captures the model was shown, because its tags refer to those images.
    pointAtNextStops(parsed.tags, captures);
    // Stored after the request, which sends userText apart from the history; stored earlier, the
    // user's words would go out twice. It happens even if the speech below fails or is cancelled.
    m_c.context.rememberExchange({userText, parsed.text, std::nullopt});
    // Speech already playing is not talked over: this text stays unspoken, and the follow-up waits
    // for that playback to end.
    if (m_c.speech.hasPlayer() && m_c.speech.isPlaying()) {
        QCoro::Task<> settling = settleAfterOtherSpeech(cancel);
        co_await settling;
        co_return;
    }
    if (parsed.text.trimmed().isEmpty())
        co_return;
    QCoro::Task<> speaking = speak(parsed.text, cancel);
    co_await speaking;
}

QCoro::Task<std::optional<QString>> TourFollowUp::askForNextStep(QList<CompanionScreenCapture> captures,
                                                                 std::optional<QString> token, CancelTokenPtr cancel)
{
    const QPointer<TourFollowUp> self(this);
    // The stored prompt as it stands: none of a request's context blocks go with a follow-up.
    QCoro::Task<Result<StreamedTextReply>> streaming =
        m_c.streamResponse(TurnAssembly::images(captures, std::nullopt), CompanionPromptTexts::companionSystemPrompt,
                           m_c.context.conversationHistory, userText, std::move(token), cancel);
    const Result<StreamedTextReply> reply = co_await streaming;
    // Cancellation leaves the pointer alone, as whatever ended this turn may be using it; a failed
    // or empty reply clears it below.
    if (!self || cancel->isCancelled() || reply.isCancelled())
        co_return std::nullopt;
    if (reply.isFailure() || reply.value().text.isEmpty()) {
        m_c.pointing.clearDetectedElement();
        co_return std::nullopt;
    }
    co_return reply.value().text;
}

void TourFollowUp::pointAtNextStops(const QList<RawPointingTag>& tags, const QList<CompanionScreenCapture>& captures)
{
    // The tour that was clicked ends here, whether or not the reply names anything new.
    m_c.pointing.clearDetectedElement();
    m_c.pointing.startPointingTour(TagPlacement::tourStops(tags, captures, m_c.log));
}

QCoro::Task<> TourFollowUp::speak(QString text, CancelTokenPtr cancel)
{
    const QPointer<TourFollowUp> self(this);
    QCoro::Task<Result<>> speaking = m_c.speech.speak(text, cancel);
    const Result<> spoken = co_await speaking;
    // The turn may have changed while the speech was being fetched, so ownership is tested before
    // the system voice starts or the voice state is written.
    if (!self || !ownsVoiceState(cancel) || spoken.isCancelled())
        co_return;
    if (spoken.isFailure()) {
        m_c.speechOutput.speakWithSystemVoice(text);
        // The system voice call returns at once and its end is not awaited here, so the state goes
        // to idle while the words may still be heard.
        m_c.voice.setState(CompanionVoiceState::idle);
        co_return;
    }
    m_c.voice.setState(CompanionVoiceState::responding);
    QCoro::Task<> playing = m_c.speechOutput.waitForSpeechToFinish(cancel);
    co_await playing;
    // Tested again after the wait, so that a newer turn's state is not overwritten with idle.
    if (self && ownsVoiceState(cancel))
        m_c.voice.setState(CompanionVoiceState::idle);
}

QCoro::Task<> TourFollowUp::settleAfterOtherSpeech(CancelTokenPtr cancel)
{
    const QPointer<TourFollowUp> self(this);
    QCoro::Task<> playing = m_c.speechOutput.waitForSpeechToFinish(cancel);
    co_await playing;
    // The turn that spoke may have lost the state to this one and cannot bring it back itself.
    if (self && ownsVoiceState(cancel) && m_c.voice.state() == CompanionVoiceState::responding)
        m_c.voice.setState(CompanionVoiceState::idle);
}

// True while the token has not fired and its turn is still the current one. The token is
// dereferenced first, so it must not be null.
bool TourFollowUp::ownsVoiceState(const CancelTokenPtr& cancel) const
{
    return !cancel->isCancelled() && m_c.turn.isCurrentTurn(cancel);
}

} // namespace kolvi
