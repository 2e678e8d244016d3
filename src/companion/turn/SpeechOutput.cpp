/*
 * Handles what a turn says ahead of its answer: a short acknowledgment, the agent's opening words,
 * and the system voice when the speech service fails on those words. resetForTurn has to run
 * first, since it clears the turn's flags and ties the preambles to the turn's token. The
 * acknowledgment is fetched while decideAcknowledgment polls how the main turn is doing; preambles
 * queue behind speech in progress. Both reach the speech service through startSpeaking, whose
 * counter covers speech that is requested but not yet playing. The coroutines hold a QPointer to
 * this object and check it after a pause before touching members.
 */
#include "companion/turn/SpeechOutput.h"

#include "companion/prompts/ReplyTagParser.h"
#include "companion/services/SpeechPlayback.h"
#include "companion/state/VoiceState.h"
#include "core/YorbDebugLog.h"
#include "platform/ClockDelay.h"
#include "speech/output/SystemVoice.h"

#include <QPointer>

#include <cmath>
#include <memory>

namespace kolvi {

namespace {

using std::chrono::milliseconds;

QString describe(const Error& error)
{
    return error.userMessage.value_or(error.description);
}

// Runs request to its end and keeps what it answered.
QCoro::Task<> collect(QCoro::Task<Result<QString>> request, std::shared_ptr<std::optional<Result<QString>>> into)
{
    Result<QString> answer = co_await request;
    *into = std::move(answer);
}

} // namespace

SpeechOutput::SpeechOutput(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
    , m_preambleCancel(CancelToken::create())
{
    // The mark that shields a line from silenceSystemVoice ends when the voice falls silent, so
    // later lines can be stopped again.
    connect(&m_c.systemVoice, &SystemVoice::speakingChanged, this, [this] {
        if (!m_c.systemVoice.isSpeaking())
            m_systemVoiceSpeaksPastStop = false;
    });
}

// Running tasks find their owner gone after their next pause and end there.
SpeechOutput::~SpeechOutput() = default;

void SpeechOutput::logRoute(const QString& line) const
{
    m_c.log.log(YorbDebugLog::Category::route, line);
}

// Gives a child of the turn's token: cancelling the child leaves the turn running, while
// cancelling the turn reaches the child. A turn already cancelled is passed on by hand, because
// its signal came before the connection. Without a turn the token stands alone.
CancelTokenPtr SpeechOutput::tokenOfTurn() const
{
    CancelTokenPtr token = CancelToken::create();
    if (!m_turnCancel)
        return token;
    if (m_turnCancel->isCancelled())
        token->cancel();
    connect(m_turnCancel.get(), &CancelToken::cancelled, token.get(), &CancelToken::cancel);
    return token;
}

void SpeechOutput::resetForTurn(CancelTokenPtr turnCancel)
{
    m_turnCancel = std::move(turnCancel);
    m_didSpeakAgentPreambleThisTurn = false;
    m_didSpeakAcknowledgmentThisTurn = false;
    // Left set from the previous turn, this would swallow the new turn's opening words.
    m_shouldSuppressNextAgentPreamble = false;
    m_mainTurnHasProducedFinalAnswer = false;
    m_mainTurnHasStartedDoingWork = false;
    m_agentPreambleSpokenText.clear();
    m_parallelPreambleSpeechTask = {};
    // Must follow the assignment of m_turnCancel, which tokenOfTurn reads.
    m_preambleCancel = tokenOfTurn();
}

void SpeechOutput::startAcknowledgment(const QString& transcript, const RequestTraits& traits,
                                       const std::optional<QString>& token)
{
    if (!token || token->isEmpty() || m_c.answersInText())
        return;
    if (traits.isGreetingOrThanks) {
        logRoute(QStringLiteral("ack skipped (greeting — the answer is the greeting)"));
        return;
    }
    // A new acknowledgment replaces one still under way, so two don't compete to speak.
    m_acknowledgmentTask.cancel();
    m_acknowledgmentTask = CancellableTask::start(
        [this, transcript, token](CancelTokenPtr cancel) { return acknowledge(transcript, token, std::move(cancel)); },
        tokenOfTurn());
}

void SpeechOutput::cancelAcknowledgment()
{
    m_acknowledgmentTask.cancel();
    m_acknowledgmentTask = {};
    // speakAcknowledgment sets this label after its line; it would otherwise outlast the cancelled
    // task.
    m_c.voice.setDeepThinkingLabel(std::nullopt);
}

// The preambles of a turn share this token, so one started after the cancel ends unspoken, until
// resetForTurn makes a new token.
void SpeechOutput::cancelAgentPreambles()
{
    m_preambleCancel->cancel();
}

void SpeechOutput::cancelTurnSpeech()
{
    cancelAcknowledgment();
    cancelAgentPreambles();
}

// Fetching and deciding overlap, so the line is usually ready when the decision falls. The flags
// are read again after the fetch, because the main turn may have moved on in the meantime.
QCoro::Task<> SpeechOutput::acknowledge(QString transcript, std::optional<QString> token, CancelTokenPtr cancel)
{
    const QPointer<SpeechOutput> self(this);
    // The request runs beside the decision and ends with the task's token.
    auto answer = std::make_shared<std::optional<Result<QString>>>();
    const CancellableTask request = CancellableTask::start([&](CancelTokenPtr) {
        return collect(m_c.requestAcknowledgment(transcript, m_c.context.conversationHistory, token, cancel), answer);
    });

    QCoro::Task<Decision> deciding = decideAcknowledgment(cancel);
    const Decision decision = co_await deciding;
    // collect fills the slot as its last step, so the answer is read only after the request has
    // ended.
    QCoro::Task<> fetched = request.ended();
    co_await fetched;
    if (!self)
        co_return;
    const Result<QString>& result = answer->value();
    if (result.isFailure()) {
        logRoute(QStringLiteral("ack skipped: ") + describe(result.error()));
        co_return;
    }
    if (decision == Decision::discard || cancel->isCancelled() || !result.isSuccess() || result.value().isEmpty())
        co_return;
    // The answer may have come while the line was still being written; it is not talked over.
    if (m_mainTurnHasProducedFinalAnswer) {
        logRoute(QStringLiteral("ack dropped (the answer came first)"));
        co_return;
    }
    // Nor are the agent's own first words: one voice at a time, and they say more.
    if (m_didSpeakAgentPreambleThisTurn) {
        logRoute(QStringLiteral("ack dropped (the agent spoke first)"));
        co_return;
    }
    QCoro::Task<> speaking = speakAcknowledgment(result.value(), cancel);
    co_await speaking;
}

// Polls until the turn answers, starts working or stays silent up to the deadline. The order of
// the checks matters: if a tool call and the final answer both arrive between two polls, the
// answer wins and the line is discarded.
QCoro::Task<SpeechOutput::Decision> SpeechOutput::decideAcknowledgment(CancelTokenPtr cancel)
{
    const QPointer<SpeechOutput> self(this);
    const milliseconds deadline = m_c.clock.monotonic() + acknowledgmentBackstop;
    for (;;) {
        // Also covers the return from the pause at the loop's end, during which this object may
        // have gone.
        if (!self || cancel->isCancelled())
            co_return Decision::discard;
        if (m_mainTurnHasProducedFinalAnswer) {
            logRoute(QStringLiteral("ack discarded (turn answered without doing work)"));
            co_return Decision::discard;
        }
        if (m_mainTurnHasStartedDoingWork) {
            logRoute(QStringLiteral("ack speaking (turn called a tool)"));
            co_return Decision::speak;
        }
        if (m_c.clock.monotonic() >= deadline) {
            logRoute(QStringLiteral("ack speaking (backstop — long silent turn)"));
            co_return Decision::speak;
        }
        ClockDelay pause(m_c.clock, acknowledgmentPoll, this, cancel);
        co_await pause;
    }
}

QCoro::Task<> SpeechOutput::speakAcknowledgment(QString text, CancelTokenPtr cancel)
{
    const QPointer<SpeechOutput> self(this);
    // Both flags are set before the first suspension, so an agent preamble arriving while the line
    // is still loading is already suppressed.
    m_didSpeakAcknowledgmentThisTurn = true;
    m_shouldSuppressNextAgentPreamble = true;
    m_c.log.logSpeech(text, text);
    m_c.voice.setState(CompanionVoiceState::responding);
    QCoro::Task<Result<>> speaking = startSpeaking(text, cancel);
    const Result<> spoken = co_await speaking;
    if (!self)
        co_return;
    if (spoken.isFailure())
        logRoute(QStringLiteral("ack skipped: ") + describe(spoken.error()));
    if (!spoken.isSuccess())
        co_return;
    QCoro::Task<> waiting = waitForSpeechToFinish(cancel);
    co_await waiting;
    // Once the answer exists, the voice state belongs to it; going back to processing here would
    // overwrite it.
    if (!self || cancel->isCancelled() || m_mainTurnHasProducedFinalAnswer)
        co_return;
    m_c.voice.setDeepThinkingLabel(thinkingDeeperLabel);
    m_c.voice.setState(CompanionVoiceState::processing);
}

void SpeechOutput::speakAgentPreamble(const QString& text, bool isUserStep)
{
    // The exchange uses the flag up, so one acknowledgment silences at most one opening. A user
    // step also uses it up but is spoken anyway.
    const bool suppress = std::exchange(m_shouldSuppressNextAgentPreamble, false);
    if (suppress && !isUserStep) {
        logRoute(QStringLiteral("opening preamble suppressed (ack already spoke)"));
        return;
    }
    const QString spoken = ReplyTagParser::splitSpokenAndWritten(text);
    // Leaves m_didSpeakAgentPreambleThisTurn unset, so an acknowledgment may still be spoken.
    if (spoken.isEmpty())
        return;
    m_c.log.logSpeech(text, spoken);
    m_didSpeakAgentPreambleThisTurn = true;
    m_agentPreambleSpokenText = spoken;
    m_c.voice.setState(CompanionVoiceState::responding);
    m_parallelPreambleSpeechTask = CancellableTask::start(
        [this, spoken, isUserStep](CancelTokenPtr cancel) {
            return speakPreamble(spoken, isUserStep, std::move(cancel));
        },
        m_preambleCancel);
}

QCoro::Task<> SpeechOutput::speakPreamble(QString spoken, bool isUserStep, CancelTokenPtr cancel)
{
    const QPointer<SpeechOutput> self(this);
    if (isUserStep) {
        ClockDelay pause(m_c.clock, userStepPreambleDelay, this, cancel);
        co_await pause;
        if (!self || cancel->isCancelled())
            co_return;
    }
    // Queued behind the speech in progress rather than cutting it off.
    const milliseconds cap = speechWaitCap();
    // Counting speech that is still starting keeps the preamble from cutting off an acknowledgment
    // that was requested but isn't audible yet. The cap is taken once before the loop; when it is
    // reached, the preamble speaks regardless.
    for (milliseconds waited{0}; isSpeechPlayingOrStarting() && !cancel->isCancelled() && waited < cap;
         waited += preamblePoll) {
        ClockDelay pause(m_c.clock, preamblePoll, this, cancel);
        co_await pause;
        if (!self)
            co_return;
    }
    if (cancel->isCancelled())
        co_return;
    QCoro::Task<Result<>> speaking = startSpeaking(spoken, cancel);
    const Result<> result = co_await speaking;
    if (self && result.isFailure())
        speakWithSystemVoice(spoken);
}

// Moves only from responding or idle to processing. Other states are left as they are, and audible
// speech keeps its responding state.
void SpeechOutput::noteThinking()
{
    if (isSpeechPlaying())
        return;
    const CompanionVoiceState state = m_c.voice.state();
    if (state == CompanionVoiceState::responding || state == CompanionVoiceState::idle)
        m_c.voice.setState(CompanionVoiceState::processing);
}

// Returns when playback stops, the token is cancelled or the cap is reached, without telling the
// caller which, so callers check the token themselves.
QCoro::Task<> SpeechOutput::waitForSpeechToFinish(CancelTokenPtr cancel)
{
    const QPointer<SpeechOutput> self(this);
    // The first pause lets a reply that just started report that it plays.
    ClockDelay firstPause(m_c.clock, speechEndFirstPause, this, cancel);
    co_await firstPause;
    if (!self)
        co_return;
    const milliseconds cap = speechWaitCap();
    // Counted from the nominal pauses, not measured.
    milliseconds waited = speechEndFirstPause;
    for (;;) {
        // Unlike in the other coroutines here, the token may be null, which means the wait can't
        // be cancelled.
        if (!isSpeechPlaying() || (cancel && cancel->isCancelled()))
            co_return;
        if (waited >= cap) {
            // Logs the cap in seconds with one decimal: 12500 ms appears as 12.5s.
            m_c.log.log(YorbDebugLog::Category::error,
                        QStringLiteral("TTS wait capped at ") + QString::asprintf("%.1f", cap.count() / 1000.0)
                            + QStringLiteral("s — isPlaying stuck true"));
            co_return;
        }
        ClockDelay pause(m_c.clock, speechEndPoll, this, cancel);
        co_await pause;
        if (!self)
            co_return;
        waited += speechEndPoll;
    }
}

void SpeechOutput::speakWithSystemVoice(const QString& text)
{
    // What follows in the voice's queue may be an answer, which a stop must cut.
    m_systemVoiceSpeaksPastStop = false;
    m_c.systemVoice.speak(text);
    m_c.voice.setState(CompanionVoiceState::responding);
}

void SpeechOutput::speakPastStop(const QString& text)
{
    speakWithSystemVoice(text);
    // A voice that can't speak has nothing to let finish.
    m_systemVoiceSpeaksPastStop = m_c.systemVoice.isSpeaking();
}

// Does nothing while a line started by speakPastStop is still being spoken.
void SpeechOutput::silenceSystemVoice()
{
    if (!m_systemVoiceSpeaksPastStop)
        m_c.systemVoice.stop();
}

QCoro::Task<> SpeechOutput::acknowledgmentEnded() const
{
    return m_acknowledgmentTask.ended();
}

// Unlike the acknowledgment's task, a preamble's task doesn't wait for playback to end after
// startSpeaking returns, so a caller that needs silence must also await waitForSpeechToFinish.
QCoro::Task<> SpeechOutput::preambleEnded() const
{
    return m_parallelPreambleSpeechTask.ended();
}

// The duration comes in seconds: 2.5 gives 2500 ms, to which the margin is added. The result never
// falls below speechWaitMinimum, which also serves when there is no player.
SpeechOutput::milliseconds SpeechOutput::speechWaitCap() const
{
    if (!m_c.speech.hasPlayer())
        return speechWaitMinimum;
    const milliseconds length{std::llround(m_c.speech.duration() * 1000)};
    return std::max(speechWaitMinimum, length + speechWaitMargin);
}

bool SpeechOutput::isSpeechPlaying() const
{
    return m_c.speech.hasPlayer() && m_c.speech.isPlaying();
}

bool SpeechOutput::isSpeechPlayingOrStarting() const
{
    return m_speechStarting > 0 || isSpeechPlaying();
}

// Counts rather than flags, because an acknowledgment and a preamble can be starting at once, and
// the first to finish must not hide the other.
QCoro::Task<Result<>> SpeechOutput::startSpeaking(QString text, CancelTokenPtr cancel)
{
    const QPointer<SpeechOutput> self(this);
    ++m_speechStarting;
    QCoro::Task<Result<>> speaking = m_c.speech.speak(std::move(text), std::move(cancel));
    const Result<> result = co_await speaking;
    if (self)
        --m_speechStarting;
    co_return result;
}

} // namespace kolvi
