#pragma once

#include "agent/AgentResultPanelController.h"
#include "companion/pointing/Pointing.h"
#include "companion/turn/KeyChordHandler.h"
#include "companion/turn/TurnControl.h"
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
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class AgentSession;
class AgentToolExecuting;
struct AgentTaskResult;
class ApplicationRelauncher;
class AgentCardStack;
class AgentTaskStore;
class ClipboardPaste;
class AuthManager;
class ClaudeAPI;
class CompanionAnalytics;
class CompanionIntegrations;
class CompanionPromptBuilder;
class CompanionCursorState;
class CursorOverlayState;
class DictationFollower;
class GlobalClickMonitor;
class CompanionPermissionProbe;
class CompanionServiceFactory;
class ElevenLabsTTSClient;
class GlobalPushToTalkShortcutMonitor;
class MeetingFlow;
class MeetingRecording;
class MemoryStore;
class OnboardingState;
class OverlayWindowManager;
class PanelControl;
class PermissionTracker;
class PoclaDictationManager;
class PointerTour;
class PressContextSource;
class PressTimeSnapshot;
class RegionFocusQuestion;
class ReplyHandling;
class ScreenAnnotationPublisher;
class ScreenArrangementWatch;
class ScreenContentProbe;
class Settings;
class SpokenPresentations;
class TranscriptDispatcher;
class SpeechOutput;
class SpeechPlayback;
class SystemVoice;
class TourFollowUp;
class TransientOverlayHide;
class TurnAssembly;
struct TurnOutcome;
struct TurnRequest;
struct KnowledgeStores;
class TurnErrorHandling;
class VoiceState;
class VoiceStateWatchdog;
class TypedRequestPanel;
class UserStepGuide;
class YorbActionToastPresenter;
class YorbAgentManager;
class YorbDebugLog;
class YorbCapabilitiesShowcaseController;
class YorbKeyboardHintController;
class YorbMeetingStore;
struct SavedAgentTask;

// The coordinator of every spoken turn, created once by the application delegate and kept for the
// whole run. It owns the collaborators of a turn and publishes what the panel, the voice status pill
// and the overlay show: the voice state, the permissions, the pointing target, the onboarding values
// and the settings. It is started when a user is signed in and stopped when nobody is; start and stop
// may alternate any number of times. Each concern of a turn lives in a class of its own beside it.
class CompanionManager : public QObject, public TurnControl, public Pointing {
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
    static inline const QString turnModel = QStringLiteral("claude-sonnet-5");
    static inline const QString acknowledgmentModel = QStringLiteral("claude-haiku-4-5-20251001");
    static constexpr QSize screenContentTestSize{320, 240};
    static constexpr double transientOverlayFadeSeconds = 0.4;

    // One stop of a pointer tour.
    using PointingStep = kolvi::PointingStep;
    // Screenshots of every screen (else only the one the pointer is on), at point size or in pixels
    // with this longest side.
    using ScreenCapture = std::function<QCoro::Task<Result<QList<CompanionScreenCapture>>>(
        bool atPointSize, int maxDimension, bool allScreens)>;

    // What the companion takes from the outside world, every one given (the composition root in app/
    // gives the desktop's own); the meeting flow, the walkthroughs and the speech playback are made
    // here when left empty.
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
        std::unique_ptr<MeetingFlow> meetingFlow;
        std::unique_ptr<SpokenPresentations> presentations;
        // Sees the user's clicks while the pointer points.
        std::unique_ptr<GlobalClickMonitor> tourClickMonitor;
        // Sees the click, right-click or move that ends a step the agent asked the user to do.
        std::unique_ptr<GlobalClickMonitor> userStepMonitor;
        // Where the mouse pointer is, in global coordinates.
        std::function<QPointF()> pointerLocation;
        // Plays an interface sound of the key chords after its lead time.
        std::function<void(KeyChordHandler::Sound, std::chrono::milliseconds lead)> playChordSound;
        // Speaks when the speech service cannot.
        std::unique_ptr<SystemVoice> systemVoice;
        // The speech service's playback of replies.
        std::unique_ptr<SpeechPlayback> speechPlayback;
        ScreenCapture captureScreens;
        // The clipboard and the paste of dictated and improved text.
        std::unique_ptr<ClipboardPaste> clipboardPaste;
        // The saved agent tasks.
        AgentTaskStore* agentTaskStore = nullptr;
        // The memory, skills and last activity of the prompts and reply tags.
        const KnowledgeStores* knowledge = nullptr;
        // Where finished meetings are kept.
        YorbMeetingStore* meetingStore = nullptr;
        // The shortcut hint and the capabilities showcase the walkthroughs drive.
        YorbKeyboardHintController* keyboardHint = nullptr;
        YorbCapabilitiesShowcaseController* capabilitiesShowcase = nullptr;
        // The pointer and screens the result cards are placed by (their clock is the companion's).
        AgentResultPanelController::Desktop agentCardDesktop;
        YorbActionToastPresenter* toasts = nullptr;
        // The floating panel, given by the program shell that owns its window.
        PanelControl* panel = nullptr;
        Console::Sink console;
        Clock* clock = nullptr;
        // The user's settings and the diagnostic log.
        Settings* settings = nullptr;
        YorbDebugLog* log = nullptr;
    };

    CompanionManager(AuthManager& authManager, Dependencies dependencies, QObject* parent = nullptr);
    ~CompanionManager() override;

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
    QCoro::Task<> refreshPermissions();
    bool isPollingPermissions() const;
    // The setup page's screen-content test; the page sets isRequestingScreenContent first.
    QCoro::Task<> requestScreenContentPermission();

    CompanionVoiceState voiceState() const;
    // Logs every change; leaving processing drops the deep-thinking label.
    void setVoiceState(CompanionVoiceState state);
    std::optional<QString> lastTranscript() const { return m_lastTranscript; }
    void setLastTranscript(std::optional<QString> transcript);
    qreal currentAudioPowerLevel() const { return m_currentAudioPowerLevel; }
    std::optional<QString> deepThinkingLabel() const;
    void setDeepThinkingLabel(std::optional<QString> label);

    bool hasAccessibilityPermission() const;
    bool hasScreenRecordingPermission() const;
    bool hasMicrophonePermission() const;
    bool hasScreenContentPermission() const;
    bool allPermissionsGranted() const;

    // Where the overlay's pointer flies, on which screen, and what it says there.
    std::optional<QPointF> detectedElementScreenLocation() const;
    std::optional<QRectF> detectedElementDisplayFrame() const;
    std::optional<QString> detectedElementBubbleText() const;
    QList<PointingStep> pendingPointingStepQueue() const;
    // Points at the first stop and queues the rest; a click of the user meanwhile asks the model
    // for the next step.
    void startPointingTour(QList<PointingStep> stops) override;
    void advancePointingTour();
    void clearDetectedElement() override;
    // The marks over the screens; a set clears itself after a while.
    QList<ScreenAnnotation> screenAnnotations() const;
    void setScreenAnnotations(QList<ScreenAnnotation> annotations) override;
    void showOverlay() override;
    void clearScreenAnnotations();

    bool showOnboardingVideo() const;
    // While the onboarding video plays, the key chords are not for the companion.
    void setShowOnboardingVideo(bool show);
    qreal onboardingVideoOpacity() const;
    QString onboardingPromptText() const;
    qreal onboardingPromptOpacity() const;
    bool showOnboardingPrompt() const;

    // While set, the panel shows the improved text instead of its pages.
    std::optional<QString> currentImprovedText() const { return m_currentImprovedText; }
    void setCurrentImprovedText(std::optional<QString> text);
    bool isOverlayVisible() const { return m_isOverlayVisible; }
    void setOverlayVisible(bool visible);

    // The settings below read and write the user's settings (Settings); every setter saves.
    YorbCursorColor cursorColor() const;
    void setCursorColor(YorbCursorColor color);
    // The companion pointer stays on screen between turns.
    bool isKolviCursorEnabled() const;
    bool isTranscribingMeeting() const { return m_isTranscribingMeeting; }
    void setTranscribingMeeting(bool transcribing);
    // The meeting flow that the voice commands and the meetings page start and stop.
    MeetingFlow& meetingFlow() const { return *m_meetingFlow; }

    // The settings page's toggles.
    bool isRoastModeEnabled() const;
    void setRoastModeEnabled(bool enabled);
    bool isTypedReplyInTextEnabled() const;
    void setTypedReplyInTextEnabled(bool enabled);
    // Shown in the taskbar (with a window of its own) rather than only in the tray.
    bool isDockIconEnabled() const;
    void setDockIconEnabled(bool enabled);
    bool isRequestingScreenContent() const { return m_isRequestingScreenContent; }
    void setRequestingScreenContent(bool requesting);

    // The spoken walkthrough of the key chords and the capabilities introduction: the keys and
    // capabilities voice commands start them. Either replaces the turn or presentation in progress
    // and runs as the current response task, so whatever cancels that ends it.
    void startKeyboardShortcutWalkthrough();
    void startCapabilitiesIntro();

    // Every finished request text goes here, spoken or typed: it resumes an agent that waits for a
    // step, answers a voice command, or starts a turn. agentTaskID: the saved task it continues.
    void handleTranscript(const QString& transcript, std::optional<QUuid> agentTaskID, bool isDictation,
                          bool cameFromTyping);
    // The typed-request panel's submit.
    void submitTypedRequest(const QString& text);
    // Spoken or typed words for an agent that waits for the user to do a step.
    void resumeUserStepWithSpeech(const QString& text);
    // The request being handled, or the last one, was typed.
    bool currentTurnCameFromTyping() const;

    // The typed-request panel opens except while a request is prepared or answered.
    bool mayOpenTypedRequestPanel() const;
    // A turn task is under way.
    bool isTurnRunning() const { return m_currentResponseTask != nullptr; }

    // The last turn told the model about meeting transcription: a short yes now starts a meeting.
    bool didJustOfferMeetingTranscription() const { return m_didJustOfferMeetingTranscription; }
    // The JPEG of a circled screen region, waiting for the request it belongs to.
    std::optional<QByteArray> pendingFocusRegionImageData() const { return m_pendingFocusRegionImageData; }
    // The floating result cards of agent tasks, at most four, newest on top.
    void presentAgentCard(const AgentTaskResult& result);
    // The task history's reopen: the task's card comes up and the panel closes.
    void reopenSavedAgentTask(const SavedAgentTask& task);
    void beginAgentCardFollowUp(const QUuid& taskID);
    void handleAgentCardFollowUp(const QString& text, const QUuid& taskID);
    void removeAgentCard(const QUuid& taskID);
    void layoutAgentCards();
    AgentCardStack& agentCards() const { return *m_agentCards; }

    // The region-focus gesture: the question is recorded while the user circles, and the circled
    // region goes with the next request.
    void beginRegionFocus();
    void completeRegionFocus(const QByteArray& imageData);
    void handleRegionFocusTranscript(const QString& text);

    // The last text the companion improved; a press while it waits to be pasted continues it.
    std::optional<QString> lastImprovedText() const { return m_lastImprovedText; }
    void setLastImprovedText(std::optional<QString> text) { m_lastImprovedText = std::move(text); }

    // The setup page's start: the panel closes, onboarding is complete for good and the companion
    // pointer comes up on every screen.
    void triggerOnboarding();

    // The turn as a whole, as its parts ask it. After a turn, when the pointer is not meant to
    // stay, the overlay goes once speech and pointing are over.
    void startTurn(TurnRequest request) override;
    void cancelCurrentTurn() override;
    void silenceCompanion() override;
    CancelTokenPtr takeOverResponseTask() override;
    void finishResponseTask(const CancelTokenPtr& task) override;
    bool isCurrentTurn(const CancelTokenPtr& task) const override { return m_currentResponseTask == task; }
    void armVoiceStateWatchdog() override;
    void cancelVoiceStateWatchdog() override;
    void scheduleTransientOverlayHide() override;
    void speakWithSystemVoice(const QString& text) override;
    bool isTransientOverlayHidePending() const;
    // The watchdog of a turn waits; it is paused while the user does a step.
    bool isVoiceStateWatchdogArmed() const;

    // Returns when the reply playing has ended or its wait was capped.
    QCoro::Task<> waitForSpeechToFinish();
    // The exchanges a new turn sends along, oldest first.
    QList<ConversationTurn> conversationHistory() const { return m_conversationHistory; }
    // The saved agent task that later agent turns continue.
    std::optional<QUuid> currentAgentTaskID() const;
    AgentTaskStore& agentTaskStore() const;
    // The screenshot of the cursor screen that the last turn sent.
    std::optional<CompanionScreenCapture> lastCursorScreenCapture() const { return m_lastCursorScreenCapture; }

    // Made on first use, then always the same.
    YorbAgentManager& yorbAgentManager();
    ClaudeAPI& claudeAPI();
    ClaudeAPI& acknowledgmentAPI();
    ElevenLabsTTSClient& elevenLabsTTSClient();
    CompanionIntegrations& yorbIntegrationsManager();
    TypedRequestPanel& textInputPanelController();

    AuthManager& authManager() const { return m_authManager; }
    GlobalPushToTalkShortcutMonitor& shortcutMonitor() const { return *m_shortcutMonitor; }
    PoclaDictationManager& poclaDictationManager() const { return *m_dictationManager; }
    OverlayWindowManager& overlayWindowManager() const { return *m_overlayWindowManager; }
    // The part of the published state the overlay reads.
    CompanionOverlayState& overlayState() { return m_overlayState; }
    // What the overlay's cursor reads: the pointer, the tour and the marks.
    CursorOverlayState& cursorState() const;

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
    void printConsoleLine(const QString& line) const;
    void publishSettings();
    void publishVoiceState();
    void startAccessibilityPolling();
    void bindShortcutTransitions();
    void bindAgentManager();
    std::unique_ptr<UserStepGuide> makeUserStepGuide(std::unique_ptr<GlobalClickMonitor> monitor,
                                                     std::function<QPointF()> pointerLocation);
    void bindIntegrations();
    void handleScreenParametersChange();
    void showOverlayWithoutWelcome();
    void showOverlayOnAllScreens();
    bool shouldBringBackOverlay() const;
    void handlePushToTalkTransition(Transition transition);
    void handleDictationChordTransition(Transition transition);
    void toggleTextInputPanel();
    void cutSpeech();
    void resetAfterStuckDictation();
    void clearPointing();
    QCoro::Task<> speakScriptedLine(QString line);
    std::unique_ptr<MeetingFlow> makeMeetingFlow(MemoryStore& memory, YorbMeetingStore& meetings);
    KeyChordHandler::Collaborators
    keyChordCollaborators(std::function<void(KeyChordHandler::Sound, std::chrono::milliseconds)> playSound);
    // One request from its text to the spoken answer; its cancel token is m_currentResponseTask
    // as it was when the turn started.
    QCoro::Task<> runCompanionTurn(TurnRequest request);
    // Drops the short acknowledgment still being prepared and the deep-thinking label.
    void cancelAcknowledgment();
    QCoro::Task<> handleReply(const TurnOutcome& outcome, CancelTokenPtr cancel);
    void handleTurnError(const TurnOutcome& outcome, const CancelTokenPtr& cancel);
    std::unique_ptr<TurnErrorHandling> makeTurnErrorHandling();
    // A click during a tour: the follow-up runs as the current turn.
    void continueTourAfterClick();
    QCoro::Task<> runTourFollowUp(CancelTokenPtr cancel);
    std::unique_ptr<TourFollowUp> makeTourFollowUp();
    std::unique_ptr<TurnAssembly> makeTurnAssembly();
    std::unique_ptr<ReplyHandling> makeReplyHandling(YorbActionToastPresenter& toasts, KnowledgeStores knowledge);
    std::unique_ptr<SpokenPresentations> makeWalkthroughs(YorbKeyboardHintController& keyboardHint,
                                                          YorbCapabilitiesShowcaseController& showcase);
    void forceResetStuckTurn();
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
    std::optional<QString> m_lastTranscript;
    qreal m_currentAudioPowerLevel = 0;
    std::optional<QString> m_currentImprovedText;
    bool m_isOverlayVisible = false;
    bool m_isTranscribingMeeting = false;
    bool m_isRequestingScreenContent = false;
    bool m_didJustOfferMeetingTranscription = false;
    std::optional<QByteArray> m_pendingFocusRegionImageData;
    std::optional<QString> m_lastImprovedText;
    CompanionOverlayState m_overlayState;

    std::unique_ptr<GlobalPushToTalkShortcutMonitor> m_shortcutMonitor;
    std::unique_ptr<PoclaDictationManager> m_dictationManager;
    std::unique_ptr<OverlayWindowManager> m_overlayWindowManager;
    std::unique_ptr<CompanionPermissionProbe> m_permissionProbe;
    std::unique_ptr<CompanionAnalytics> m_analytics;
    std::unique_ptr<ApplicationRelauncher> m_relauncher;
    std::unique_ptr<ScreenContentProbe> m_screenContentProbe;
    std::unique_ptr<CompanionServiceFactory> m_services;
    std::unique_ptr<PermissionTracker> m_permissions;
    std::unique_ptr<TransientOverlayHide> m_transientHideTask;
    // Moves the voice state with the dictation engine while the companion runs.
    std::unique_ptr<DictationFollower> m_dictationFollower;
    // Rebuilds the overlays on a new arrangement of the screens while the companion runs.
    std::unique_ptr<ScreenArrangementWatch> m_screenArrangement;
    std::unique_ptr<VoiceStateWatchdog> m_voiceStateWatchdogTask;
    std::unique_ptr<PressContextSource> m_pressContext;
    std::unique_ptr<MeetingFlow> m_meetingFlow;
    // The transcriber, our own voice kept out of it, the pill and whether meetings can be transcribed.
    std::unique_ptr<MeetingRecording> m_meetingRecording;
    std::unique_ptr<SpokenPresentations> m_presentations;
    std::unique_ptr<PressTimeSnapshot> m_pressTimeSnapshot;
    std::unique_ptr<KeyChordHandler> m_keyChords;
    std::unique_ptr<TranscriptDispatcher> m_transcriptDispatcher;
    std::unique_ptr<AgentCardStack> m_agentCards;
    std::unique_ptr<RegionFocusQuestion> m_regionFocus;
    std::unique_ptr<SystemVoice> m_appleTTSSynthesizer;
    std::unique_ptr<SpeechPlayback> m_speechPlayback;
    ScreenCapture m_captureScreens;
    std::unique_ptr<ClipboardPaste> m_clipboardPaste;
    AgentTaskStore& m_agentTaskStore;
    PanelControl& m_panel;
    // The agent manager below, for the parts of a turn.
    std::unique_ptr<AgentSession> m_agentSession;
    std::unique_ptr<CompanionPromptBuilder> m_promptBuilder;
    std::unique_ptr<SpeechOutput> m_speechOutput;
    std::unique_ptr<TurnAssembly> m_turnAssembly;
    std::unique_ptr<ReplyHandling> m_replyHandling;
    std::unique_ptr<TurnErrorHandling> m_turnErrors;
    QList<ConversationTurn> m_conversationHistory;
    std::optional<CompanionScreenCapture> m_lastCursorScreenCapture;
    std::unique_ptr<PointerTour> m_pointerTour;
    std::unique_ptr<TourFollowUp> m_tourFollowUp;
    std::unique_ptr<ScreenAnnotationPublisher> m_annotations;
    std::unique_ptr<CompanionCursorState> m_cursorState;
    std::unique_ptr<UserStepGuide> m_userSteps;

    // Made on first use; the agent manager refers to the turn client, so it goes first.
    std::unique_ptr<ClaudeAPI> m_claudeAPI;
    std::unique_ptr<ClaudeAPI> m_acknowledgmentAPI;
    std::unique_ptr<ElevenLabsTTSClient> m_elevenLabsTTSClient;
    std::unique_ptr<CompanionIntegrations> m_integrationsManager;
    std::unique_ptr<TypedRequestPanel> m_textInputPanelController;
    // Outlives the agent manager, whose loop calls it.
    std::unique_ptr<AgentToolExecuting> m_toolExecutor;
    std::unique_ptr<YorbAgentManager> m_agentManager;

    // The running turn.
    CancelTokenPtr m_currentResponseTask;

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
