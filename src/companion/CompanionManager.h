#pragma once

#include "companion/pointing/CompanionCursorState.h"
#include "companion/pointing/OverlayPresence.h"
#include "companion/pointing/PointerTour.h"
#include "companion/pointing/Pointing.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "companion/services/CompanionClients.h"
#include "companion/services/SpeechPlayback.h"
#include "companion/state/OnboardingState.h"
#include "companion/state/TurnContext.h"
#include "companion/state/VoiceState.h"
#include "companion/state/VoiceStateWatchdog.h"
#include "companion/system/PermissionTracker.h"
#include "companion/turn/AgentCardStack.h"
#include "companion/turn/CompanionPartInputs.h"
#include "companion/turn/CompanionParts.h"
#include "companion/turn/RegionFocusQuestion.h"
#include "companion/turn/ReplyHandling.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/SpokenPresentations.h"
#include "companion/turn/TranscriptDispatcher.h"
#include "companion/turn/TurnRunner.h"
#include "core/Settings.h"
#include "llm/ConversationTurn.h"
#include "overlay/windows/CompanionOverlayState.h"
#include "overlay/windows/PointingTarget.h"
#include "overlay/windows/ScreenAnnotation.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Result.h"
#include "shortcuts/PoclaPushToTalkShortcut.h"
#include "speech/capture/CompanionScreenCapture.h"
#include "ui/YorbCursorColor.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class AgentSession;
class AgentTaskStore;
class ApplicationRelauncher;
class AuthManager;
class ClaudeAPI;
class ClipboardPaste;
class CompanionAnalytics;
class CompanionIntegrations;
class CompanionPermissionProbe;
class CompanionServiceFactory;
class CursorOverlayState;
class ElevenLabsTTSClient;
class GlobalClickMonitor;
class GlobalPushToTalkShortcutMonitor;
class MeetingFlow;
class MeetingRecording;
class OverlayWindowManager;
class PanelControl;
class PoclaDictationManager;
class PressContextSource;
class PressTimeSnapshot;
class ScreenContentProbe;
class SystemVoice;
class TypedRequestPanel;
class YorbActionToastPresenter;
class YorbAgentManager;
class YorbCapabilitiesShowcaseController;
class YorbDebugLog;
class YorbKeyboardHintController;
class YorbMeetingStore;
struct AgentTaskResult;
struct KnowledgeStores;
struct SavedAgentTask;

// The coordinator of every spoken turn, created once by the application delegate and kept for the
// whole run. It owns the collaborators of a turn and publishes what the panel, the voice status pill
// and the overlay show: the voice state, the permissions, the pointing target, the onboarding values
// and the settings. It is started when a user is signed in and stopped when nobody is; start and stop
// may alternate any number of times. Each concern of a turn lives in a class of its own beside it.
class CompanionManager : public QObject, public Pointing {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(kolvi::CompanionVoiceState voiceState READ voiceState NOTIFY voiceStateChanged)
    Q_PROPERTY(std::optional<QString> lastTranscript READ lastTranscript NOTIFY lastTranscriptChanged)
    Q_PROPERTY(qreal currentAudioPowerLevel READ currentAudioPowerLevel NOTIFY currentAudioPowerLevelChanged)
    Q_PROPERTY(std::optional<QString> deepThinkingLabel READ deepThinkingLabel NOTIFY deepThinkingLabelChanged)
    Q_PROPERTY(bool hasAccessibilityPermission READ hasAccessibilityPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasScreenRecordingPermission READ hasScreenRecordingPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasMicrophonePermission READ hasMicrophonePermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasScreenContentPermission READ hasScreenContentPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool allPermissionsGranted READ allPermissionsGranted NOTIFY permissionsChanged)
    Q_PROPERTY(std::optional<QPointF> detectedElementScreenLocation READ detectedElementScreenLocation NOTIFY
                   detectedElementChanged)
    Q_PROPERTY(std::optional<QRectF> detectedElementDisplayFrame READ detectedElementDisplayFrame NOTIFY
                   detectedElementChanged)
    Q_PROPERTY(
        std::optional<QString> detectedElementBubbleText READ detectedElementBubbleText NOTIFY detectedElementChanged)
    Q_PROPERTY(bool showOnboardingVideo READ showOnboardingVideo NOTIFY onboardingChanged)
    Q_PROPERTY(qreal onboardingVideoOpacity READ onboardingVideoOpacity NOTIFY onboardingChanged)
    Q_PROPERTY(QString onboardingPromptText READ onboardingPromptText NOTIFY onboardingChanged)
    Q_PROPERTY(qreal onboardingPromptOpacity READ onboardingPromptOpacity NOTIFY onboardingChanged)
    Q_PROPERTY(bool showOnboardingPrompt READ showOnboardingPrompt NOTIFY onboardingChanged)
    Q_PROPERTY(std::optional<QString> currentImprovedText READ currentImprovedText NOTIFY currentImprovedTextChanged)
    Q_PROPERTY(bool isOverlayVisible READ isOverlayVisible NOTIFY isOverlayVisibleChanged)
    Q_PROPERTY(kolvi::YorbCursorColor cursorColor READ cursorColor NOTIFY cursorColorChanged)
    Q_PROPERTY(bool isKolviCursorEnabled READ isKolviCursorEnabled NOTIFY isKolviCursorEnabledChanged)
    Q_PROPERTY(bool isTranscribingMeeting READ isTranscribingMeeting NOTIFY isTranscribingMeetingChanged)
    Q_PROPERTY(bool isRoastModeEnabled READ isRoastModeEnabled WRITE setRoastModeEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool isTypedReplyInTextEnabled READ isTypedReplyInTextEnabled WRITE setTypedReplyInTextEnabled NOTIFY
                   settingsChanged)
    Q_PROPERTY(bool isDockIconEnabled READ isDockIconEnabled WRITE setDockIconEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool isRequestingScreenContent READ isRequestingScreenContent WRITE setRequestingScreenContent NOTIFY
                   isRequestingScreenContentChanged)
public:
    static constexpr QSize screenContentTestSize{320, 240};

    // One stop of a pointer tour.
    using PointingStep = kolvi::PointingStep;
    // Screenshots of every screen (else only the one the pointer is on), at point size or in pixels
    // with this longest side.
    using ScreenCapture = std::function<QCoro::Task<Result<QList<CompanionScreenCapture>>>(
        bool atPointSize, int maxDimension, bool allScreens)>;

    // What the companion takes from the outside world, every one given (the composition root in app/
    // gives the desktop's own); the speech playback is the speech client's when left empty.
    struct Dependencies {
        Dependencies();
        Dependencies(Dependencies&&) noexcept;
        Dependencies& operator=(Dependencies&&) noexcept;
        ~Dependencies();

        std::unique_ptr<GlobalPushToTalkShortcutMonitor> shortcutMonitor;
        std::unique_ptr<PoclaDictationManager> dictationManager;
        std::unique_ptr<OverlayWindowManager> overlayWindowManager;
        std::unique_ptr<CompanionPermissionProbe> permissionProbe;
        std::unique_ptr<CompanionAnalytics> analytics;
        std::unique_ptr<ApplicationRelauncher> relauncher;
        std::unique_ptr<ScreenContentProbe> screenContentProbe;
        std::unique_ptr<CompanionServiceFactory> services;
        std::unique_ptr<PressContextSource> pressContext;
        // Sees the user's clicks while the pointer points.
        std::unique_ptr<GlobalClickMonitor> tourClickMonitor;
        // Speaks when the speech service cannot.
        std::unique_ptr<SystemVoice> systemVoice;
        // The speech service's playback of replies.
        std::unique_ptr<SpeechPlayback> speechPlayback;
        ScreenCapture captureScreens;
        // The clipboard and the paste of dictated and improved text.
        std::unique_ptr<ClipboardPaste> clipboardPaste;
        // The saved agent tasks.
        AgentTaskStore* agentTaskStore = nullptr;
        // The floating panel, given by the program shell that owns its window.
        PanelControl* panel = nullptr;
        Console::Sink console;
        Clock* clock = nullptr;
        // The user's settings and the diagnostic log.
        Settings* settings = nullptr;
        YorbDebugLog* log = nullptr;
        // What only the parts of a turn take; the coordinator leaves it to the composition root.
        CompanionPartInputs turn;
    };

    // Takes what it keeps of the dependencies: the outside world, the voice and the clients. The
    // parts of a turn come after, from assemble; nothing runs before.
    CompanionManager(AuthManager& authManager, Dependencies dependencies, QObject* parent = nullptr);
    ~CompanionManager() override;

    // What the parts of a turn share, kept here: the composition root builds the parts on it.
    struct Core {
        Clock& clock;
        const Console::Sink& console;
        YorbDebugLog& log;
        AuthManager& auth;
        CompanionAnalytics& analytics;
        PoclaDictationManager& dictation;
        VoiceState& voice;
        OnboardingState& onboarding;
        TurnContext& context;
        PressTimeSnapshot& snapshot;
        SpeechPlayback& speechPlayback;
        SystemVoice& systemVoice;
        ClipboardPaste& paste;
        AgentTaskStore& taskStore;
        PanelControl& panel;
        AgentSession& agent;
        PointerTour& pointerTour;
        ScreenAnnotationPublisher& annotations;
        VoiceStateWatchdog& watchdog;
        MeetingRecording& meetingRecording;
        CompanionClients& clients;
        OverlayPresence& overlay;
        TurnRunner& turns;
        const ScreenCapture& captureScreens;
    };
    Core core();
    // Takes the parts of a turn, each made on the core and on this coordinator's operations.
    void assemble(CompanionParts parts);

    // Reads the permissions and keeps reading them, follows the dictation engine and the key chords,
    // and brings the companion pointer back for an onboarded user. Returns at once.
    void start();
    // Switches the key chords off, cancels the dictation, the turn and everything timed, and hides
    // the overlay; nothing speaks or changes state afterwards. Safe when never started.
    void stop();
    bool isRunning() const { return m_isRunning; }

    // Reads the four permissions again, without prompting; the shortcut monitor runs exactly while
    // the companion runs and accessibility is trusted. The desktop answers later: the task ends once
    // the answers are applied (a refresh asked for while a read is out ends with that read).
    QCoro::Task<> refreshPermissions() { return m_permissions->refresh(); }
    bool isPollingPermissions() const { return m_permissions->isPolling(); }
    // The setup page's screen-content test; the page sets isRequestingScreenContent first.
    QCoro::Task<> requestScreenContentPermission();

    CompanionVoiceState voiceState() const { return m_voice->state(); }
    std::optional<QString> lastTranscript() const { return m_lastTranscript; }
    void setLastTranscript(std::optional<QString> transcript);
    qreal currentAudioPowerLevel() const { return m_currentAudioPowerLevel; }
    std::optional<QString> deepThinkingLabel() const { return m_voice->deepThinkingLabel(); }

    bool hasAccessibilityPermission() const { return m_permissions->accessibility(); }
    bool hasScreenRecordingPermission() const { return m_permissions->screenRecording(); }
    bool hasMicrophonePermission() const { return m_permissions->microphone(); }
    bool hasScreenContentPermission() const { return m_permissions->screenContent(); }
    bool allPermissionsGranted() const { return m_permissions->allGranted(); }

    // Where the overlay's pointer flies, on which screen, and what it says there.
    std::optional<QPointF> detectedElementScreenLocation() const;
    std::optional<QRectF> detectedElementDisplayFrame() const;
    std::optional<QString> detectedElementBubbleText() const;
    QList<PointingStep> pendingPointingStepQueue() const { return m_pointerTour->pendingPointingStepQueue(); }
    // Points at the first stop and queues the rest; a click of the user meanwhile asks the model
    // for the next step.
    void startPointingTour(QList<PointingStep> stops) override { m_pointerTour->startPointingTour(std::move(stops)); }
    void advancePointingTour() { m_pointerTour->advancePointingTour(); }
    void clearDetectedElement() override { m_pointerTour->clearDetectedElement(); }
    // The marks over the screens; a set clears itself after a while.
    QList<ScreenAnnotation> screenAnnotations() const { return m_annotations->screenAnnotations(); }
    void setScreenAnnotations(QList<ScreenAnnotation> annotations) override
    {
        m_annotations->setScreenAnnotations(std::move(annotations));
    }
    void showOverlay() override { m_overlay->show(); }
    void clearScreenAnnotations() { m_annotations->clearScreenAnnotations(); }

    // While the onboarding video plays, the key chords are not for the companion.
    bool showOnboardingVideo() const { return m_onboarding->showVideo(); }
    qreal onboardingVideoOpacity() const { return m_onboarding->videoOpacity(); }
    QString onboardingPromptText() const { return m_onboarding->promptText(); }
    qreal onboardingPromptOpacity() const { return m_onboarding->promptOpacity(); }
    bool showOnboardingPrompt() const { return m_onboarding->showPrompt(); }

    // While set, the panel shows the improved text instead of its pages.
    std::optional<QString> currentImprovedText() const { return m_currentImprovedText; }
    void setCurrentImprovedText(std::optional<QString> text);
    bool isOverlayVisible() const { return m_overlay->isVisible(); }

    // The settings below read and write the user's settings (Settings); every setter saves.
    YorbCursorColor cursorColor() const;
    void setCursorColor(YorbCursorColor color) { m_settings.setValue(Settings::cursorColor, color.rawValue()); }
    // The companion pointer stays on screen between turns.
    bool isKolviCursorEnabled() const { return m_settings.value(Settings::kolviCursorEnabled); }
    bool isTranscribingMeeting() const { return m_isTranscribingMeeting; }
    void setTranscribingMeeting(bool transcribing);
    // The meeting flow that the voice commands and the meetings page start and stop.
    MeetingFlow& meetingFlow() const { return *m_parts.meetingFlow; }

    // The settings page's toggles.
    bool isRoastModeEnabled() const { return m_settings.value(Settings::roastMode); }
    void setRoastModeEnabled(bool enabled) { m_settings.setValue(Settings::roastMode, enabled); }
    bool isTypedReplyInTextEnabled() const { return m_settings.value(Settings::typedReplyInText); }
    void setTypedReplyInTextEnabled(bool enabled) { m_settings.setValue(Settings::typedReplyInText, enabled); }
    // Shown in the taskbar (with a window of its own) rather than only in the tray.
    bool isDockIconEnabled() const { return m_settings.value(Settings::dockIcon); }
    void setDockIconEnabled(bool enabled) { m_settings.setValue(Settings::dockIcon, enabled); }
    bool isRequestingScreenContent() const { return m_isRequestingScreenContent; }
    void setRequestingScreenContent(bool requesting);

    // The spoken walkthrough of the key chords and the capabilities introduction: the keys and
    // capabilities voice commands start them. Either replaces the turn or presentation in progress
    // and runs as the current response task, so whatever cancels that ends it.
    void startKeyboardShortcutWalkthrough() { m_parts.presentations->startKeyboardShortcutWalkthrough(); }
    void startCapabilitiesIntro() { m_parts.presentations->startCapabilitiesIntro(); }

    // Every finished request text goes here, spoken or typed: it resumes an agent that waits for a
    // step, answers a voice command, or starts a turn. agentTaskID: the saved task it continues.
    void handleTranscript(const QString& transcript, std::optional<QUuid> agentTaskID, bool isDictation,
                          bool cameFromTyping)
    {
        m_parts.transcriptDispatcher->handleTranscript(transcript, agentTaskID, isDictation, cameFromTyping);
    }
    // The typed-request panel's submit.
    void submitTypedRequest(const QString& text) { m_parts.transcriptDispatcher->submitTypedRequest(text); }
    // Spoken or typed words for an agent that waits for the user to do a step.
    void resumeUserStepWithSpeech(const QString& text) { m_parts.transcriptDispatcher->resumeUserStepWithSpeech(text); }
    // The request being handled, or the last one, was typed.
    bool currentTurnCameFromTyping() const { return m_parts.transcriptDispatcher->currentTurnCameFromTyping(); }

    // The typed-request panel opens except while a request is prepared or answered.
    bool mayOpenTypedRequestPanel() const;
    // A turn task is under way.
    bool isTurnRunning() const { return m_turns->isTurnRunning(); }

    // The last turn told the model about meeting transcription: a short yes now starts a meeting.
    bool didJustOfferMeetingTranscription() const { return m_context.didJustOfferMeetingTranscription; }
    // The JPEG of a circled screen region, waiting for the request it belongs to.
    std::optional<QByteArray> pendingFocusRegionImageData() const { return m_context.pendingFocusRegionImageData; }
    // The floating result cards of agent tasks, at most four, newest on top.
    void presentAgentCard(const AgentTaskResult& result) { m_parts.agentCards->presentAgentCard(result); }
    // The task history's reopen: the task's card comes up and the panel closes.
    void reopenSavedAgentTask(const SavedAgentTask& task) { m_parts.agentCards->reopenSavedAgentTask(task); }
    void beginAgentCardFollowUp(const QUuid& taskID) { m_parts.agentCards->beginAgentCardFollowUp(taskID); }
    void handleAgentCardFollowUp(const QString& text, const QUuid& taskID)
    {
        m_parts.agentCards->handleAgentCardFollowUp(text, taskID);
    }
    void removeAgentCard(const QUuid& taskID) { m_parts.agentCards->removeAgentCard(taskID); }
    void layoutAgentCards() { m_parts.agentCards->layoutAgentCards(); }
    AgentCardStack& agentCards() const { return *m_parts.agentCards; }

    // The region-focus gesture: the question is recorded while the user circles, and the circled
    // region goes with the next request.
    void beginRegionFocus() { m_parts.regionFocus->beginRegionFocus(); }
    void completeRegionFocus(const QByteArray& imageData) { m_parts.regionFocus->completeRegionFocus(imageData); }
    void handleRegionFocusTranscript(const QString& text) { m_parts.regionFocus->handleRegionFocusTranscript(text); }

    // The last text the companion improved; a press while it waits to be pasted continues it.
    std::optional<QString> lastImprovedText() const { return m_lastImprovedText; }
    void setLastImprovedText(std::optional<QString> text) { m_lastImprovedText = std::move(text); }

    // The setup page's start: the panel closes, onboarding is complete for good and the companion
    // pointer comes up on every screen.
    void triggerOnboarding();

    // The watchdog of a turn waits; it is paused while the user does a step.
    bool isVoiceStateWatchdogArmed() const { return m_turns->isVoiceStateWatchdogArmed(); }
    // After a turn, when the pointer is not meant to stay, the overlay goes once speech and pointing
    // are over.
    void scheduleTransientOverlayHide() { m_overlay->scheduleTransientHide(); }
    bool isTransientOverlayHidePending() const { return m_overlay->isTransientHidePending(); }
    // Starts at once and is never awaited; the turn's end brings the state back to idle.
    void speakWithSystemVoice(const QString& text) { m_turns->speakWithSystemVoice(text); }
    void clearPointing() override;

    // Returns when the reply playing has ended or its wait was capped.
    QCoro::Task<> waitForSpeechToFinish() { return m_parts.speechOutput->waitForSpeechToFinish(); }
    // The exchanges a new turn sends along, oldest first.
    QList<ConversationTurn> conversationHistory() const { return m_context.conversationHistory; }
    // The saved agent task that later agent turns continue.
    std::optional<QUuid> currentAgentTaskID() const { return m_parts.replyHandling->currentAgentTaskID(); }
    AgentTaskStore& agentTaskStore() const { return m_agentTaskStore; }
    // The screenshot of the cursor screen that the last turn sent.
    std::optional<CompanionScreenCapture> lastCursorScreenCapture() const { return m_context.lastCursorScreenCapture; }

    // Made on first use, then always the same.
    YorbAgentManager& yorbAgentManager() { return m_clients->agentManager(); }
    ClaudeAPI& claudeAPI() { return m_clients->claudeAPI(); }
    ClaudeAPI& acknowledgmentAPI() { return m_clients->acknowledgmentAPI(); }
    ElevenLabsTTSClient& elevenLabsTTSClient() { return m_clients->elevenLabsTTSClient(); }
    CompanionIntegrations& yorbIntegrationsManager() { return m_clients->integrations(); }
    TypedRequestPanel& textInputPanelController();

    AuthManager& authManager() const { return m_authManager; }
    GlobalPushToTalkShortcutMonitor& shortcutMonitor() const { return *m_shortcutMonitor; }
    PoclaDictationManager& poclaDictationManager() const { return *m_dictationManager; }
    OverlayWindowManager& overlayWindowManager() const { return *m_overlayWindowManager; }
    // The part of the published state the overlay reads.
    CompanionOverlayState& overlayState() { return m_overlayState; }
    // What the overlay's cursor reads: the pointer, the tour and the marks.
    CursorOverlayState& cursorState() const { return *m_cursorState; }

signals:
    void isRunningChanged();
    void voiceStateChanged(kolvi::CompanionVoiceState state);
    void lastTranscriptChanged();
    void currentAudioPowerLevelChanged();
    void deepThinkingLabelChanged();
    void permissionsChanged();
    void detectedElementChanged();
    void onboardingChanged();
    void currentImprovedTextChanged();
    void isOverlayVisibleChanged();
    void cursorColorChanged();
    void isKolviCursorEnabledChanged();
    void isTranscribingMeetingChanged();
    void settingsChanged();
    void isRequestingScreenContentChanged();
    // After any published change, the agent manager's and the integrations' included.
    void changed();

private:
    using Transition = PoclaPushToTalkShortcut::ShortcutTransition;

    template <typename T> void publish(T& field, T value, void (CompanionManager::*signal)());
    void publishSettings();
    void publishState();
    void publishPermissions();
    void publishPointingTarget();
    void publishVoiceState(CompanionVoiceState state);
    void publishDeepThinkingLabel();
    void publishOnboarding();
    void publishAudioPowerLevel(qreal level);
    void followAccessibility(bool trusted);
    void connectParts();
    void bindShortcutTransitions();
    void bindAgentManager();
    void deliverUserStepRequest();
    void cancelWatchdogUnlessRunning();
    void bindIntegrations();
    bool shouldBringBackOverlay() const;
    void handlePushToTalkTransition(Transition transition);
    void handleDictationChordTransition(Transition transition);
    void toggleTextInputPanel() { m_parts.transcriptDispatcher->toggleTextInputPanel(); }
    QCoro::Task<> refreshIntegrationsOnce();
    QCoro::Task<> readPermissionsAtStart();

    AuthManager& m_authManager;
    Clock& m_clock;
    Console::Sink m_console;
    Settings& m_settings;
    YorbDebugLog& m_log;
    bool m_isRunning = false;

    // Shared with the parts of a turn, which move it on; published here.
    std::unique_ptr<VoiceState> m_voice;
    std::unique_ptr<OnboardingState> m_onboarding;
    TurnContext m_context;
    std::optional<QString> m_lastTranscript;
    qreal m_currentAudioPowerLevel = 0;
    std::optional<QString> m_currentImprovedText;
    bool m_isTranscribingMeeting = false;
    bool m_isRequestingScreenContent = false;
    std::optional<QString> m_lastImprovedText;
    CompanionOverlayState m_overlayState;

    std::unique_ptr<GlobalPushToTalkShortcutMonitor> m_shortcutMonitor;
    std::unique_ptr<PoclaDictationManager> m_dictationManager;
    std::unique_ptr<OverlayWindowManager> m_overlayWindowManager;
    std::unique_ptr<CompanionPermissionProbe> m_permissionProbe;
    std::unique_ptr<CompanionAnalytics> m_analytics;
    std::unique_ptr<ApplicationRelauncher> m_relauncher;
    std::unique_ptr<ScreenContentProbe> m_screenContentProbe;
    std::unique_ptr<PermissionTracker> m_permissions;
    std::unique_ptr<VoiceStateWatchdog> m_voiceStateWatchdogTask;
    std::unique_ptr<PressContextSource> m_pressContext;
    std::unique_ptr<PressTimeSnapshot> m_pressTimeSnapshot;
    // The transcriber, our own voice kept out of it, the pill and whether meetings can be transcribed.
    std::unique_ptr<MeetingRecording> m_meetingRecording;
    std::unique_ptr<SystemVoice> m_appleTTSSynthesizer;
    // Each made on first use; the speech playback and the parts call them.
    std::unique_ptr<CompanionClients> m_clients;
    std::unique_ptr<SpeechPlayback> m_speechPlayback;
    ScreenCapture m_captureScreens;
    std::unique_ptr<ClipboardPaste> m_clipboardPaste;
    AgentTaskStore& m_agentTaskStore;
    PanelControl& m_panel;
    // The agent manager of the clients, for the parts of a turn.
    std::unique_ptr<AgentSession> m_agentSession;
    std::unique_ptr<PointerTour> m_pointerTour;
    std::unique_ptr<ScreenAnnotationPublisher> m_annotations;
    std::unique_ptr<CompanionCursorState> m_cursorState;
    std::unique_ptr<TypedRequestPanel> m_textInputPanelController;
    std::unique_ptr<OverlayPresence> m_overlay;
    // Runs the turns with the parts, which refer to it and so go after it.
    std::unique_ptr<TurnRunner> m_turns;
    CompanionParts m_parts;

    // Installed by start; stop ends the first two.
    QMetaObject::Connection m_shortcutTransitionCancellable;
    QMetaObject::Connection m_dictationShortcutTransitionCancellable;
    // Replaced by the next start, left in place by stop.
    QMetaObject::Connection m_textInputShortcutCancellable;
    QMetaObject::Connection m_agentManagerChangesCancellable;
    QMetaObject::Connection m_userStepRequestCancellable;
    QMetaObject::Connection m_integrationsManagerChangesCancellable;
};

} // namespace kolvi
