#pragma once

#include "companion/turn/TurnControl.h"
#include "platform/Console.h"

#include <QCoroTask>
#include <QObject>

namespace kolvi {

class AgentSession;
class OverlayPresence;
class PoclaDictationManager;
class SpeechPlayback;
class VoiceState;
class VoiceStateWatchdog;
class YorbDebugLog;
struct CompanionParts;

// The turn as a whole: the current response task, a request's run from its assembly to its reply or
// its error, the follow-up of a click during a tour, the watchdog that brings a hanging turn back to
// rest, and the silencing of whatever a turn says. The parts of a turn reach it as their TurnControl.
class TurnRunner : public QObject, public TurnControl {
    Q_OBJECT
public:
    struct Collaborators {
        YorbDebugLog& log;
        Console::Sink console;
        // The parts a turn runs with; they are given after this is made, before any turn.
        const CompanionParts& parts;
        AgentSession& agent;
        VoiceState& voice;
        VoiceStateWatchdog& watchdog;
        SpeechPlayback& speech;
        PoclaDictationManager& dictation;
        OverlayPresence& overlay;
    };

    explicit TurnRunner(Collaborators collaborators, QObject* parent = nullptr);

    // Its cancel token is the current response task as it was when the turn started.
    void startTurn(TurnRequest request) override;
    void cancelCurrentTurn() override;
    void silenceCompanion() override;
    CancelTokenPtr takeOverResponseTask() override;
    void finishResponseTask(const CancelTokenPtr& task) override;
    bool isCurrentTurn(const CancelTokenPtr& task) const override { return m_currentResponseTask == task; }
    bool isTurnRunning() const override { return m_currentResponseTask != nullptr; }
    void resetAfterStuckDictation() override;
    void armVoiceStateWatchdog() override;
    void cancelVoiceStateWatchdog() override;
    bool isVoiceStateWatchdogArmed() const;
    void scheduleTransientOverlayHide() override;
    void cancelTransientOverlayHide() override;
    void cutSpeech() override;
    void speakWithSystemVoice(const QString& text) override;
    void speakPastStop(const QString& text) override;

    // A click during a tour: the follow-up runs as the current turn.
    void continueTourAfterClick();

private:
    QCoro::Task<> run(TurnRequest request);
    QCoro::Task<> runTourFollowUp(CancelTokenPtr cancel);
    // Nothing is said to the user: every part of the turn is only brought back to rest.
    void forceResetStuckTurn();

    Collaborators m_c;
    CancelTokenPtr m_currentResponseTask;
};

} // namespace kolvi
