#pragma once

#include "companion/prompts/RequestTraits.h"
#include "companion/state/TurnContext.h"
#include "companion/turn/CancellableTask.h"
#include "llm/ConversationTurn.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

class SpeechPlayback;
class SystemVoice;
class VoiceState;
class YorbDebugLog;

// The early speech of a turn, so that a long turn does not stay silent: a short acknowledgment
// that a small model writes while the turn works, and the text the agent writes before its tool
// calls (the preamble), spoken while the tools run. Keeps the per-turn flags that stop them from
// talking over each other and over the answer, waits for speech to end, and speaks through the
// system voice when the speech service fails. Main thread only.
class SpeechOutput : public QObject {
    Q_OBJECT
public:
    using milliseconds = std::chrono::milliseconds;
    static constexpr milliseconds acknowledgmentPoll{80};
    static constexpr milliseconds acknowledgmentBackstop{4000};
    static constexpr milliseconds userStepPreambleDelay{350};
    static constexpr milliseconds preamblePoll{120};
    static constexpr milliseconds speechEndFirstPause{100};
    static constexpr milliseconds speechEndPoll{150};
    // A wait for speech lasts at most the reply's length and this margin, and at least the minimum.
    static constexpr milliseconds speechWaitMargin{3000};
    static constexpr milliseconds speechWaitMinimum{5000};
    static inline const QString thinkingDeeperLabel = QStringLiteral("Thinking deeper");

    // One short spoken line for the request; the client sends only the last exchanges of history.
    using AcknowledgmentRequest =
        std::function<QCoro::Task<Result<QString>>(QString transcript, QList<ConversationTurn> recentHistory,
                                                   std::optional<QString> token, CancelTokenPtr cancel)>;

    struct Collaborators {
        Clock& clock;
        YorbDebugLog& log;
        SpeechPlayback& speech;
        SystemVoice& systemVoice;
        AcknowledgmentRequest requestAcknowledgment;
        // The conversation the acknowledgment is asked with.
        const TurnContext& context;
        // The current turn's answer will be written, not spoken.
        std::function<bool()> answersInText;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
    };

    explicit SpeechOutput(Collaborators collaborators, QObject* parent = nullptr);
    ~SpeechOutput() override;

    // Clears the flags of the last turn; its preamble task is dropped, not cancelled. The
    // acknowledgment and the preambles of the new turn end when turnCancel fires.
    void resetForTurn(CancelTokenPtr turnCancel);

    // Starts the acknowledgment of a turn unless it has no token, is answered in text, or is a
    // greeting; replaces the one of the turn before.
    void startAcknowledgment(const QString& transcript, const RequestTraits& traits,
                             const std::optional<QString>& token);
    void cancelAcknowledgment();
    // Ends every preamble of the turn that has not started speaking.
    void cancelAgentPreambles();
    // A failed turn, or the companion stopping: neither the acknowledgment nor a preamble of the
    // current turn speaks any more.
    void cancelTurnSpeech();

    // The agent loop's interim text; queued behind the speech in progress. An acknowledgment that
    // spoke swallows the next ordinary preamble; an instruction for a user step always speaks.
    void speakAgentPreamble(const QString& text, bool isUserStep);
    // The loop is about to ask the model again: back to thinking unless speech is playing.
    void noteThinking();
    void noteWorkBegan() { m_mainTurnHasStartedDoingWork = true; }
    void noteFinalAnswer() { m_mainTurnHasProducedFinalAnswer = true; }

    // Returns once the reply playing has ended, the wait was capped, or cancel fired.
    QCoro::Task<> waitForSpeechToFinish(CancelTokenPtr cancel = {});
    // Starts the system voice and returns at once; the turn's end brings the state back to idle.
    void speakWithSystemVoice(const QString& text);
    // The same for words that silenceSystemVoice() lets finish, unless other words follow them.
    void speakPastStop(const QString& text);
    // The companion stops: the system voice falls silent, but for words it says past a stop.
    void silenceSystemVoice();

    // Return once the acknowledgment or the last preamble task has run to its end.
    QCoro::Task<> acknowledgmentEnded() const;
    QCoro::Task<> preambleEnded() const;

    bool mainTurnHasStartedDoingWork() const { return m_mainTurnHasStartedDoingWork; }
    bool mainTurnHasProducedFinalAnswer() const { return m_mainTurnHasProducedFinalAnswer; }
    bool didSpeakAcknowledgmentThisTurn() const { return m_didSpeakAcknowledgmentThisTurn; }
    bool shouldSuppressNextAgentPreamble() const { return m_shouldSuppressNextAgentPreamble; }
    bool didSpeakAgentPreambleThisTurn() const { return m_didSpeakAgentPreambleThisTurn; }
    QString agentPreambleSpokenText() const { return m_agentPreambleSpokenText; }

private:
    enum class Decision { discard, speak };

    QCoro::Task<> acknowledge(QString transcript, std::optional<QString> token, CancelTokenPtr cancel);
    QCoro::Task<Decision> decideAcknowledgment(CancelTokenPtr cancel);
    QCoro::Task<> speakAcknowledgment(QString text, CancelTokenPtr cancel);
    QCoro::Task<> speakPreamble(QString spoken, bool isUserStep, CancelTokenPtr cancel);
    // The longest wait for the reply playing now: its length and the margin, at least the minimum.
    milliseconds speechWaitCap() const;
    bool isSpeechPlaying() const;
    // Speech playing, or asked for and not yet playing: what a preamble waits behind.
    bool isSpeechPlayingOrStarting() const;
    // The speech service's speak, counted while it has not started playing.
    QCoro::Task<Result<>> startSpeaking(QString text, CancelTokenPtr cancel);
    void logRoute(const QString& line) const;

    // A token of its own that also fires with the turn's.
    CancelTokenPtr tokenOfTurn() const;

    Collaborators m_c;
    CancelTokenPtr m_turnCancel;
    CancellableTask m_acknowledgmentTask;
    CancellableTask m_parallelPreambleSpeechTask;
    CancelTokenPtr m_preambleCancel;
    bool m_mainTurnHasStartedDoingWork = false;
    bool m_mainTurnHasProducedFinalAnswer = false;
    bool m_didSpeakAcknowledgmentThisTurn = false;
    bool m_shouldSuppressNextAgentPreamble = false;
    bool m_didSpeakAgentPreambleThisTurn = false;
    QString m_agentPreambleSpokenText;
    int m_speechStarting = 0;
    bool m_systemVoiceSpeaksPastStop = false;
};

} // namespace kolvi
