/*
 * Each turn runs as a detached coroutine, identified by a cancel token that also sits in
 * m_currentResponseTask while the turn is current. A run passes its request to the assembly, then
 * passes the outcome to the reply handling or the error handling, and clears the member only if it
 * still holds that run's token. Stopping a turn means cancelling the token and letting the
 * coroutine notice, so an old turn may still be unwinding when a new one starts. The parts in
 * m_c.parts call back into these methods, so they must be filled in before the first turn.
 */
#include "companion/turn/TurnRunner.h"

#include "agent/AgentSession.h"
#include "companion/pointing/OverlayPresence.h"
#include "companion/services/SpeechPlayback.h"
#include "companion/state/VoiceState.h"
#include "companion/state/VoiceStateWatchdog.h"
#include "companion/turn/CompanionParts.h"
#include "companion/turn/ReplyHandling.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/TourFollowUp.h"
#include "companion/turn/TurnAssembly.h"
#include "companion/turn/TurnErrorHandling.h"
#include "core/YorbDebugLog.h"
#include "platform/DetachedTask.h"
#include "speech/dictation/PoclaDictationManager.h"

#include <QPointer>

namespace kolvi {

TurnRunner::TurnRunner(Collaborators collaborators, QObject* parent) : QObject(parent), m_c(std::move(collaborators))
{
    connect(&m_c.watchdog, &VoiceStateWatchdog::fired, this, &TurnRunner::forceResetStuckTurn);
}

void TurnRunner::startTurn(TurnRequest request)
{
    // An earlier turn's token is replaced here without being cancelled; a caller that wants that
    // turn stopped calls cancelCurrentTurn() or takeOverResponseTask() first.
    m_currentResponseTask = CancelToken::create();
    runDetached(run(std::move(request)), this);
}

QCoro::Task<> TurnRunner::run(TurnRequest request)
{
    // The runner can be destroyed while the coroutine is suspended, so members are touched after
    // an await only once this pointer has been checked.
    const QPointer<TurnRunner> self(this);
    const CancelTokenPtr cancel = m_currentResponseTask ? m_currentResponseTask : CancelToken::create();
    QCoro::Task<TurnOutcome> assembling = m_c.parts.turnAssembly->run(std::move(request), cancel);
    const TurnOutcome outcome = co_await assembling;
    if (!self || outcome.endedBeforeRequest)
        co_return;
    // A successful answer that arrives after the cancel also goes to the error handling, which
    // logs it as cancelled instead of speaking it.
    if (!outcome.reply.isSuccess() || cancel->isCancelled()) {
        m_c.parts.turnErrors->handleTurnError(outcome.reply, cancel);
    } else {
        QCoro::Task<> replying = m_c.parts.replyHandling->handleReply(outcome, cancel);
        co_await replying;
    }
    if (self)
        finishResponseTask(cancel);
}

void TurnRunner::cancelCurrentTurn()
{
    if (m_currentResponseTask)
        m_currentResponseTask->cancel();
    m_currentResponseTask.reset();
}

void TurnRunner::silenceCompanion()
{
    // The token is cancelled before the agent is reset, because the reset can resume a waiting
    // step, which must then find its turn already cancelled.
    cancelCurrentTurn();
    m_c.parts.speechOutput->cancelAgentPreambles();
    m_c.parts.speechOutput->cancelAcknowledgment();
    m_c.agent.resetAgentTask();
    cutSpeech();
}

CancelTokenPtr TurnRunner::takeOverResponseTask()
{
    silenceCompanion();
    cancelVoiceStateWatchdog();
    m_currentResponseTask = CancelToken::create();
    return m_currentResponseTask;
}

void TurnRunner::finishResponseTask(const CancelTokenPtr& task)
{
    // If turn A ends after turn B took over, the tokens differ and B stays current.
    if (m_currentResponseTask == task)
        m_currentResponseTask.reset();
}

void TurnRunner::resetAfterStuckDictation()
{
    cancelCurrentTurn();
    cancelVoiceStateWatchdog();
    m_c.agent.resetAgentTask();
    m_c.voice.setState(CompanionVoiceState::idle);
}

void TurnRunner::armVoiceStateWatchdog()
{
    m_c.watchdog.arm();
}

void TurnRunner::cancelVoiceStateWatchdog()
{
    m_c.watchdog.cancel();
}

bool TurnRunner::isVoiceStateWatchdogArmed() const
{
    return m_c.watchdog.isArmed();
}

void TurnRunner::scheduleTransientOverlayHide()
{
    m_c.overlay.scheduleTransientHide();
}

void TurnRunner::cancelTransientOverlayHide()
{
    m_c.overlay.cancelTransientHide();
}

void TurnRunner::cutSpeech()
{
    m_c.speech.stop();
}

void TurnRunner::speakWithSystemVoice(const QString& text)
{
    m_c.parts.speechOutput->speakWithSystemVoice(text);
}

void TurnRunner::speakPastStop(const QString& text)
{
    m_c.parts.speechOutput->speakPastStop(text);
}

void TurnRunner::continueTourAfterClick()
{
    const CancelTokenPtr superseded = m_currentResponseTask;
    // The link runs one way: cancelling the follow-up cancels the older turn, while the older
    // turn's end leaves the follow-up running, since its token no longer matches in
    // finishResponseTask().
    m_currentResponseTask = CancelToken::create();
    // A turn still speaking the answer that started the tour goes on; whatever ends the follow-up
    // (a press, a new request, stop) ends it as well.
    if (superseded)
        connect(m_currentResponseTask.get(), &CancelToken::cancelled, superseded.get(), &CancelToken::cancel);
    runDetached(runTourFollowUp(m_currentResponseTask), this);
}

QCoro::Task<> TurnRunner::runTourFollowUp(CancelTokenPtr cancel)
{
    const QPointer<TurnRunner> self(this);
    QCoro::Task<> following = m_c.parts.tourFollowUp->continueTourAfterClick(cancel);
    co_await following;
    if (self)
        finishResponseTask(cancel);
}

void TurnRunner::forceResetStuckTurn()
{
    m_c.log.log(YorbDebugLog::Category::error,
                QStringLiteral("watchdog fired — force-reset to idle after 90s with no progress"));
    m_c.console(QStringLiteral("⚠️ Voice pipeline watchdog fired — force-resetting to idle after 90s stuck"));
    // Unlike resetAfterStuckDictation(), this also stops the dictation and the speech, as the hang
    // may lie in either.
    cancelCurrentTurn();
    m_c.dictation.cancelDictation(true);
    cutSpeech();
    m_c.agent.resetAgentTask();
    m_c.voice.setState(CompanionVoiceState::idle);
    scheduleTransientOverlayHide();
}

} // namespace kolvi
