#pragma once

#include "companion/services/PanelControl.h"
#include "companion/system/PressTimeSnapshot.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "shortcuts/PoclaPushToTalkShortcut.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class AgentSession;
class Pointing;
class TranscriptDispatcher;
class TurnAssembly;
class TurnControl;
class CompanionAnalytics;
class OnboardingState;
class PoclaDictationManager;
class PreparedScreenCapture;

// The two talk chords held down and let go: Ctrl+Alt for a spoken request, Ctrl+Shift for dictation
// into the focused field. A press silences the companion, takes the press-time snapshot and starts
// the dictation engine for at most 30 seconds; the release stops it and starts grabbing the screens
// while the engine finishes, and the engine's final text goes on to the transcript dispatcher with
// those screens. Main thread only.
class KeyChordHandler : public QObject {
    Q_OBJECT
public:
    using Transition = PoclaPushToTalkShortcut::ShortcutTransition;
    using Chord = PressTimeSnapshot::Chord;

    enum class Sound { press, release };

    static constexpr std::chrono::seconds recordingLimit{30};
    // Interface sounds are scheduled this far ahead, so they start cleanly.
    static constexpr std::chrono::milliseconds pressSoundLead{200};
    static constexpr std::chrono::milliseconds releaseSoundLead{100};

    struct Collaborators {
        Clock& clock;
        Console::Sink console;
        CompanionAnalytics& analytics;
        PoclaDictationManager& dictation;
        PressTimeSnapshot& snapshot;
        std::function<void(Sound, std::chrono::milliseconds lead)> playSound;
        // The onboarding video has the screen while it plays; a push-to-talk fades its prompt out.
        OnboardingState& onboarding;
        // The last improved text while one waits to be pasted.
        std::function<std::optional<QString>()> improvedTextToContinue;
        // Shows the overlay, without its welcome, where the companion cursor is off and it is hidden.
        std::function<void()> showOverlayForPress;
        PanelControl& panel;
        // A step the agent waits for keeps its turn; any other press ends the agent's task.
        AgentSession& agent;
        // Ends the turn stuck in dictation, the overlay's hide and the speech; a press that the
        // agent's waiting step doesn't keep takes the pointing down.
        TurnControl& turn;
        Pointing& pointing;
        std::function<void(const QString&)> setLastTranscript;
        // Starts grabbing every screen for a turn whose request is still being heard.
        TurnAssembly& assembly;
        // Takes the final text, whether dictation made it and the screens of its release.
        TranscriptDispatcher& dispatcher;
    };

    explicit KeyChordHandler(Collaborators collaborators, QObject* parent = nullptr);

    void handlePushToTalkTransition(Transition transition);
    void handleDictationChordTransition(Transition transition);
    void handlePushToTalkTranscript(const QString& text);
    void handleDictationChordTranscript(const QString& text);

    // Ends the time limit, the start of the chord held now and the screens of the last release (the
    // companion stops).
    void cancel();

private:
    void handleTransition(Chord chord, Transition transition);
    void press(Chord chord);
    void release(Chord chord);
    void stopDictationLeftBusy(Chord chord);
    void startRecordingLimit(Chord chord);
    void startDictation(Chord chord);
    void stopDictation();
    void cancelStart();
    void sendEvent(Chord chord, const QString& event);

    Collaborators m_collaborators;
    TimerHandle m_pushToTalkTimeoutTask;
    CancelTokenPtr m_pendingKeyboardShortcutStartTask;
    // Grabbed at the last release for the turn its text leads to; a press or a stop drops it.
    std::shared_ptr<PreparedScreenCapture> m_releaseScreens;
};

} // namespace kolvi
