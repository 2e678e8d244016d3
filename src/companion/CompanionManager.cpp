/*
 * Coordinates the companion: it owns the long-lived helpers for permissions, speech, overlay,
 * agent and turns, connects them and republishes their state as its own properties and signals.
 * Setup has two phases: the constructor builds the shared helpers, then assemble takes the parts,
 * which start and stop use without a check. start binds shortcuts, agent and integrations and
 * begins polling permissions; stop ends running work and wipes what belongs to the account. A
 * change typically travels from a helper through a publish method to the overlay state or a
 * specific signal, and from there to the general change signal.
 */
#include "companion/CompanionManager.h"

#include "agent/YorbAgentManager.h"
#include "companion/CompanionAgentSession.h"
#include "companion/meetings/MeetingFlow.h"
#include "companion/meetings/MeetingRecording.h"
#include "companion/pointing/CompanionCursorState.h"
#include "companion/pointing/PointerTour.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "companion/pointing/UserStepGuide.h"
#include "companion/services/CompanionClients.h"
#include "companion/services/CompanionIntegrations.h"
#include "companion/services/CompanionServiceFactory.h"
#include "companion/services/SpeechClientPlayback.h"
#include "companion/state/DictationFollower.h"
#include "companion/state/OnboardingState.h"
#include "companion/state/VoiceState.h"
#include "companion/state/VoiceStateWatchdog.h"
#include "companion/system/ApplicationRelauncher.h"
#include "companion/system/ClipboardPaste.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/system/CompanionPermissionProbe.h"
#include "companion/system/PermissionTracker.h"
#include "companion/system/PressContextSource.h"
#include "companion/system/PressTimeSnapshot.h"
#include "companion/system/ScreenContentProbe.h"
#include "companion/turn/AgentCardStack.h"
#include "companion/turn/CompanionParts.h"
#include "companion/turn/KeyChordHandler.h"
#include "companion/turn/RegionFocusQuestion.h"
#include "companion/turn/ReplyHandling.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/SpokenPresentations.h"
#include "companion/turn/TranscriptDispatcher.h"
#include "core/AuthManager.h"
#include "core/Settings.h"
#include "core/YorbDebugLog.h"
#include "overlay/windows/OverlayWindowManager.h"
#include "platform/DetachedTask.h"
#include "platform/LogText.h"
#include "platform/x11/GlobalClickMonitor.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "speech/output/OwnSpeech.h"
#include "speech/output/SystemVoice.h"

#include <QPointer>

namespace kolvi {

// Generated here, after the includes, so that moving or destroying the held pointers sees complete
// types.
CompanionManager::Dependencies::Dependencies() = default;
CompanionManager::Dependencies::Dependencies(Dependencies&&) noexcept = default;
CompanionManager::Dependencies& CompanionManager::Dependencies::operator=(Dependencies&&) noexcept = default;
CompanionManager::Dependencies::~Dependencies() = default;

// Members are initialized in the order of their declaration, and many take references to earlier
// ones: the permission tracker needs the probe, analytics and relauncher, and the turn runner
// comes last because it needs almost everything. A new member must be declared after whatever it
// refers to. The clock, settings, log, panel and task store are dereferenced without a check, so
// they must not be null. The parts are still empty at this point.
CompanionManager::CompanionManager(AuthManager& authManager, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_clock(*dependencies.clock)
    , m_console(std::move(dependencies.console))
    , m_settings(*dependencies.settings)
    , m_log(*dependencies.log)
    , m_voice(std::make_unique<VoiceState>(m_log))
    , m_onboarding(std::make_unique<OnboardingState>(m_clock))
    , m_shortcutMonitor(std::move(dependencies.shortcutMonitor))
    , m_dictationManager(std::move(dependencies.dictationManager))
    , m_overlayWindowManager(std::move(dependencies.overlayWindowManager))
    , m_permissionProbe(std::move(dependencies.permissionProbe))
    , m_analytics(std::move(dependencies.analytics))
    , m_relauncher(std::move(dependencies.relauncher))
    , m_screenContentProbe(std::move(dependencies.screenContentProbe))
    , m_permissions(std::make_unique<PermissionTracker>(PermissionTracker::Collaborators{
          .probe = *m_permissionProbe,
          .analytics = *m_analytics,
          .relauncher = *m_relauncher,
          .clock = m_clock,
          .console = m_console,
          .settings = m_settings,
      }))
    , m_voiceStateWatchdogTask(std::make_unique<VoiceStateWatchdog>(m_clock))
    , m_pressContext(std::move(dependencies.pressContext))
    , m_pressTimeSnapshot(std::make_unique<PressTimeSnapshot>(*m_pressContext, m_console))
    , m_meetingRecording(std::make_unique<MeetingRecording>(m_log, this))
    , m_appleTTSSynthesizer(std::move(dependencies.systemVoice))
    , m_clients(std::make_unique<CompanionClients>(CompanionClients::Collaborators{
          .services = std::move(dependencies.services),
          .auth = m_authManager,
          .clock = m_clock,
          .log = m_log,
          .panel = *dependencies.panel,
          .ownSpeech = m_meetingRecording->ownSpeech(),
      }))
    , m_speechPlayback(dependencies.speechPlayback ? std::move(dependencies.speechPlayback)
                                                   : std::make_unique<SpeechClientPlayback>(*m_clients))
    , m_captureScreens(std::move(dependencies.captureScreens))
    , m_clipboardPaste(std::move(dependencies.clipboardPaste))
    , m_agentTaskStore(*dependencies.agentTaskStore)
    , m_panel(*dependencies.panel)
    , m_agentSession(std::make_unique<CompanionAgentSession>(*this))
    , m_pointerTour(std::make_unique<PointerTour>(std::move(dependencies.tourClickMonitor)))
    , m_annotations(std::make_unique<ScreenAnnotationPublisher>(m_clock))
    , m_cursorState(std::make_unique<CompanionCursorState>(m_overlayState, *m_pointerTour, *m_annotations))
    , m_overlay(std::make_unique<OverlayPresence>(OverlayPresence::Collaborators{
          .windows = *m_overlayWindowManager,
          .cursor = *m_cursorState,
          .settings = m_settings,
          .clock = m_clock,
          .console = m_console,
          .clients = *m_clients,
          .tour = *m_pointerTour,
      }))
    , m_turns(std::make_unique<TurnRunner>(TurnRunner::Collaborators{
          .log = m_log,
          .console = m_console,
          .parts = m_parts,
          .agent = *m_agentSession,
          .voice = *m_voice,
          .watchdog = *m_voiceStateWatchdogTask,
          .speech = *m_speechPlayback,
          .dictation = *m_dictationManager,
          .overlay = *m_overlay,
      }))
{
    // The clients were given this same ownSpeech object above. The system voice is not made
    // through them, so it is attached separately.
    m_meetingRecording->ownSpeech().follow(*m_appleTTSSynthesizer);
    // The voice state is the receiver and the system voice the sender, so the connection ends when
    // either is destroyed and the captured references are not used after that.
    connect(m_appleTTSSynthesizer.get(), &SystemVoice::speakingChanged, m_voice.get(),
            [&voice = *m_voice, &systemVoice = *m_appleTTSSynthesizer] {
                voice.setSystemVoiceSpeaking(systemVoice.isSpeaking());
            });
    // Hands the stored colour over once; later changes arrive through the watch that
    // publishSettings sets up.
    m_overlayState.setCursorColor(cursorColor());
    publishSettings();
    publishState();
}

// Bundles the collaborators but none of the parts, so it can be taken before assemble. What it
// refers to lives no longer than this instance.
CompanionManager::Core CompanionManager::core()
{
    return Core{
        .clock = m_clock,
        .console = m_console,
        .log = m_log,
        .auth = m_authManager,
        .analytics = *m_analytics,
        .dictation = *m_dictationManager,
        .voice = *m_voice,
        .onboarding = *m_onboarding,
        .context = m_context,
        .snapshot = *m_pressTimeSnapshot,
        .speechPlayback = *m_speechPlayback,
        .systemVoice = *m_appleTTSSynthesizer,
        .paste = *m_clipboardPaste,
        .taskStore = m_agentTaskStore,
        .panel = m_panel,
        .agent = *m_agentSession,
        .pointerTour = *m_pointerTour,
        .annotations = *m_annotations,
        .watchdog = *m_voiceStateWatchdogTask,
        .meetingRecording = *m_meetingRecording,
        .clients = *m_clients,
        .overlay = *m_overlay,
        .turns = *m_turns,
        .captureScreens = m_captureScreens,
    };
}

// Meant to run once, before start: a second call would connect the overlay state's region requests
// again, and one gesture would then begin or complete twice. The dictation follower and the region
// question must be present, as both are used in connections here.
void CompanionManager::assemble(CompanionParts parts)
{
    m_parts = std::move(parts);
    connect(m_parts.dictationFollower.get(), &DictationFollower::audioPowerLevelChanged, this,
            &CompanionManager::publishAudioPowerLevel);
    // The region-focus gesture asks through the overlay state.
    connect(&m_overlayState, &CompanionOverlayState::regionFocusBeginRequested, this,
            &CompanionManager::beginRegionFocus);
    connect(&m_overlayState, &CompanionOverlayState::regionFocusCompletionRequested, this,
            &CompanionManager::completeRegionFocus);
    connect(&m_overlayState, &CompanionOverlayState::regionFocusAbandonRequested, m_parts.regionFocus.get(),
            &RegionFocusQuestion::abandonRegionFocus);
}

// Connects only helpers the constructor has made; signals of the parts are connected in assemble.
// As an example of the path, a granted permission goes from PermissionTracker::changed to
// permissionsChanged, which in turn emits changed.
void CompanionManager::publishState()
{
    connect(m_voice.get(), &VoiceState::stateChanged, this, &CompanionManager::publishVoiceState);
    connect(m_voice.get(), &VoiceState::deepThinkingLabelChanged, this, &CompanionManager::publishDeepThinkingLabel);
    connect(m_onboarding.get(), &OnboardingState::changed, this, &CompanionManager::onboardingChanged);
    connect(m_pointerTour.get(), &PointerTour::pointingTargetChanged, this, &CompanionManager::detectedElementChanged);
    // A click during a tour is a command and not a state change, so it goes straight to the turn
    // runner.
    connect(m_pointerTour.get(), &PointerTour::tourClicked, m_turns.get(), &TurnRunner::continueTourAfterClick);
    connect(m_annotations.get(), &ScreenAnnotationPublisher::screenAnnotationsChanged, this,
            &CompanionManager::changed);
    connect(m_overlay.get(), &OverlayPresence::visibleChanged, this, &CompanionManager::isOverlayVisibleChanged);
    // At every read, so the key chords come alive within one poll of accessibility being granted
    // and die when it is taken away; nothing listens to the keyboard while the companion is stopped.
    connect(m_permissions.get(), &PermissionTracker::accessibilityChecked, this,
            &CompanionManager::followAccessibility);
    connect(m_permissions.get(), &PermissionTracker::changed, this, &CompanionManager::permissionsChanged);
    // After any published change, one signal for the views that read the whole state.
    for (const auto signal :
         {&CompanionManager::lastTranscriptChanged, &CompanionManager::currentAudioPowerLevelChanged,
          &CompanionManager::deepThinkingLabelChanged, &CompanionManager::permissionsChanged,
          &CompanionManager::detectedElementChanged, &CompanionManager::onboardingChanged,
          &CompanionManager::currentImprovedTextChanged, &CompanionManager::isOverlayVisibleChanged,
          &CompanionManager::cursorColorChanged, &CompanionManager::isKolviCursorEnabledChanged,
          &CompanionManager::isTranscribingMeetingChanged, &CompanionManager::settingsChanged,
          &CompanionManager::isRequestingScreenContentChanged})
        connect(this, signal, this, &CompanionManager::changed);
    // Connected apart from the loop because this signal carries the state, and the loop's list
    // needs pointers of one type, to signals without arguments.
    connect(this, &CompanionManager::voiceStateChanged, this, &CompanionManager::changed);
}

void CompanionManager::publishVoiceState(CompanionVoiceState state)
{
    // Written before the signal goes out, so a slot that reads the overlay state finds the new
    // value there.
    m_overlayState.setVoiceState(state);
    emit voiceStateChanged(state);
}

void CompanionManager::publishDeepThinkingLabel()
{
    m_overlayState.setDeepThinkingLabel(m_voice->deepThinkingLabel());
    emit deepThinkingLabelChanged();
}

void CompanionManager::publishAudioPowerLevel(qreal level)
{
    // An unchanged level sends no signal from here, but the overlay state is given every level.
    publish(m_currentAudioPowerLevel, level, &CompanionManager::currentAudioPowerLevelChanged);
    m_overlayState.setCurrentAudioPowerLevel(level);
}

void CompanionManager::followAccessibility(bool trusted)
{
    // Runs at every permission read, not just when the answer changes, so starting and stopping
    // the monitor are repeated and must cope with that. The running flag keeps a read that
    // finishes after stop from turning the keyboard listener on again.
    if (trusted && m_isRunning)
        m_shortcutMonitor->startMonitoring();
    else
        m_shortcutMonitor->stopMonitoring();
}

// Views learn of a change after it happened; stop is the delegate's business at termination. The
// clients outlive the parts, so what the agent says while it goes reaches no part.
CompanionManager::~CompanionManager()
{
    // Cut by hand, because the QObject base would drop these connections only after the members
    // are gone, and a signal sent meanwhile could reach a slot that needs one of them.
    disconnect(m_agentManagerChangesCancellable);
    disconnect(m_userStepRequestCancellable);
    disconnect(m_integrationsManagerChangesCancellable);
}

// Stores first and signals second, so a slot reads the new value; an equal value does neither.
// Levels of 0.2, 0.2 and 0.3 on a field at 0 give two signals. Field and value must have exactly
// the same type, since T is deduced from both.
template <typename T> void CompanionManager::publish(T& field, T value, void (CompanionManager::*signal)())
{
    if (field == value)
        return;
    field = std::move(value);
    emit(this->*signal)();
}

void CompanionManager::start()
{
    if (m_isRunning)
        return;
    // Set before anything else: readPermissionsAtStart gives up without it, and
    // followAccessibility starts the shortcut monitor only while it is true.
    m_isRunning = true;
    runDetached(readPermissionsAtStart(), this);
    // Keeps going after accessibility is granted, so every flag follows the system settings for
    // the whole signed-in time.
    m_permissions->startPolling();
    m_parts.dictationFollower->start();
    bindShortcutTransitions();
    // Made now so its connection is ready for the first turn.
    claudeAPI();
    // Comes after the parts are in place, since a step the agent already waits for is handed to
    // the step guide right away.
    bindAgentManager();
    bindIntegrations();
    runDetached(refreshIntegrationsOnce(), this);
    m_overlay->startFollowingScreens();
    // Sent last, when the bindings and the polling are already set up for whoever reacts to it.
    emit isRunningChanged();
}

QCoro::Task<> CompanionManager::readPermissionsAtStart()
{
    const QPointer<CompanionManager> self(this);
    co_await refreshPermissions();
    // The companion may have been stopped during the wait, and the overlay must not come back
    // after that.
    if (!self || !m_isRunning)
        co_return;
    m_console(QStringLiteral("🔑 Kolvi start — ") + m_permissions->describe(hasScreenContentPermission())
              + QStringLiteral(", onboarded: ") + LogText::flag(m_settings.value(Settings::hasCompletedOnboarding)));
    if (shouldBringBackOverlay())
        m_overlay->showWithoutWelcome();
}

// The cleanup runs on every call, also when the companion never started, so each step has to cope
// with having nothing to end. Only the running flag and its signal depend on a companion that was
// running. The parts must have been assembled.
void CompanionManager::stop()
{
    m_parts.meetingFlow->endMeetingNow();
    // The monitor stops before the key chords are cancelled, so no new press comes in between the
    // two.
    m_shortcutMonitor->stopMonitoring();
    m_parts.keyChords->cancel();
    m_dictationManager->cancelDictation(true);
    m_overlay->hide();
    m_pointerTour->stopTourClickMonitor();
    m_parts.userSteps->stopAgentClickMonitor();
    // The turn is cancelled before its speech is silenced, so that it is no longer at work when
    // the playback and the system voice are cut.
    m_turns->cancelCurrentTurn();
    m_parts.speechOutput->cancelTurnSpeech();
    m_turns->cutSpeech();
    m_parts.speechOutput->silenceSystemVoice();
    // The agent is reset next only if its manager exists; asking through the ordinary getter could
    // make one just to reset it.
    m_turns->cancelVoiceStateWatchdog();
    // A confirmation still waiting is denied, so no command runs after sign-out.
    if (YorbAgentManager* agent = m_clients->agentManagerIfMade())
        agent->resetAgentTask();
    // A guided step the reset ended is handed to the step guide later, which then arms the watchdog
    // for the turn it takes to go on; none goes on after a stop.
    QMetaObject::invokeMethod(this, &CompanionManager::cancelWatchdogUnlessRunning, Qt::QueuedConnection);
    clearScreenAnnotations();
    m_parts.dictationFollower->stop();
    disconnect(m_shortcutTransitionCancellable);
    disconnect(m_dictationShortcutTransitionCancellable);
    m_permissions->stopPolling();
    m_overlay->stopFollowingScreens();
    // The next account never sees the text this one had improved.
    setCurrentImprovedText(std::nullopt);
    // The setters are used rather than plain assignments where views show the value, so the panel
    // empties as well.
    setLastImprovedText(std::nullopt);
    // Nor its conversation, its circled region, its screen or the meeting it was offered.
    m_context = TurnContext{};
    setLastTranscript(std::nullopt);
    // Nothing of the ended turn answers any more; a state left at responding would keep the next
    // session's typed requests waiting for it.
    m_voice->setState(CompanionVoiceState::idle);
    if (!m_isRunning)
        return;
    // Changed at the very end, yet still before the queued watchdog check, which cannot run until
    // control is back in the event loop.
    m_isRunning = false;
    emit isRunningChanged();
}

// Runs from the event loop after stop has returned. If start was called in between, the flag is
// true again and the watchdog may belong to the new session, so it is left alone.
void CompanionManager::cancelWatchdogUnlessRunning()
{
    if (!m_isRunning)
        m_turns->cancelVoiceStateWatchdog();
}

// Records the onboarding as completed before showing the overlay. The overlay appears here
// whatever the permissions and the cursor setting are; at later starts shouldBringBackOverlay asks
// for all three.
void CompanionManager::triggerOnboarding()
{
    m_panel.dismissPanel();
    m_settings.setValue(Settings::hasCompletedOnboarding, true);
    m_analytics->send(QStringLiteral("onboarding_started"));
    m_overlay->showWithoutWelcome();
}

// Finds out about the permission by trying a small capture and looking at the size of the result.
// The requesting flag is cleared on every path on which the manager is still alive, so the panel
// does not stay in its waiting state.
QCoro::Task<> CompanionManager::requestScreenContentPermission()
{
    QPointer<CompanionManager> self(this);
    const Result<std::optional<QSize>> captured = co_await m_screenContentProbe->captureStill(screenContentTestSize);
    if (!self)
        co_return;
    if (captured.isFailure())
        m_console(QStringLiteral("⚠️ Screen content permission request failed: ") + captured.error().description);
    // Two cases end here: a failure, logged just above, and a success that brought no picture
    // size, which passes without a log line.
    if (!captured.isSuccess() || !captured.value()) {
        setRequestingScreenContent(false);
        co_return;
    }
    const QSize size = *captured.value();
    // A capture of 0 by 0 is logged but grants nothing; 1 by 1 is enough.
    const bool didCapture = size.width() >= 1 && size.height() >= 1;
    m_console(QStringLiteral("🔑 Screen content capture result — width: %1, height: %2, didCapture: %3")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(LogText::flag(didCapture)));
    setRequestingScreenContent(false);
    if (!didCapture)
        co_return;
    // Must come before the overlay check, which asks whether all permissions are granted.
    m_permissions->grantScreenContent();
    if (shouldBringBackOverlay())
        m_overlay->show();
}

// Shared by the start and by the capture request, so both bring the overlay back under the same
// conditions: onboarding done, permissions complete and the cursor switched on.
bool CompanionManager::shouldBringBackOverlay() const
{
    return m_settings.value(Settings::hasCompletedOnboarding) && allPermissionsGranted() && isKolviCursorEnabled();
}

// Old connections are dropped first because start can run again after a stop; with two connections
// one press would be handled twice.
void CompanionManager::bindShortcutTransitions()
{
    GlobalPushToTalkShortcutMonitor* monitor = m_shortcutMonitor.get();
    disconnect(m_shortcutTransitionCancellable);
    disconnect(m_textInputShortcutCancellable);
    disconnect(m_dictationShortcutTransitionCancellable);
    m_shortcutTransitionCancellable = connect(monitor, &GlobalPushToTalkShortcutMonitor::shortcutTransitionPublisher,
                                              this, &CompanionManager::handlePushToTalkTransition);
    m_textInputShortcutCancellable = connect(monitor, &GlobalPushToTalkShortcutMonitor::textInputShortcutPublisher,
                                             this, &CompanionManager::toggleTextInputPanel);
    m_dictationShortcutTransitionCancellable =
        connect(monitor, &GlobalPushToTalkShortcutMonitor::dictationShortcutTransitionPublisher, this,
                &CompanionManager::handleDictationChordTransition);
}

// On a press the region question gives up dictation before the chord handler sees the key, so the
// handler does not meet a dictation the question still holds. A release goes to the handler alone.
void CompanionManager::handlePushToTalkTransition(Transition transition)
{
    if (transition == Transition::pressed)
        m_parts.regionFocus->yieldDictation();
    m_parts.keyChords->handlePushToTalkTransition(transition);
}

// Keeps the same order as push-to-talk: yield first, then handle the chord.
void CompanionManager::handleDictationChordTransition(Transition transition)
{
    if (transition == Transition::pressed)
        m_parts.regionFocus->yieldDictation();
    m_parts.keyChords->handleDictationChordTransition(transition);
}

void CompanionManager::clearPointing()
{
    clearDetectedElement();
    clearScreenAnnotations();
}

// Can be repeated after a stop: each old connection is dropped before its replacement is made, so
// a change is not reported twice.
void CompanionManager::bindAgentManager()
{
    disconnect(m_agentManagerChangesCancellable);
    m_agentManagerChangesCancellable =
        connect(&yorbAgentManager(), &YorbAgentManager::changed, this, &CompanionManager::changed);
    // Every value of the step request, each handled after the work that set it, and a step already
    // waiting. No step at the start has nothing to end: it must not take away a pointer shown meanwhile.
    disconnect(m_userStepRequestCancellable);
    m_userStepRequestCancellable = connect(&yorbAgentManager(), &YorbAgentManager::pendingUserClickRequestChanged, this,
                                           &CompanionManager::deliverUserStepRequest);
    if (yorbAgentManager().pendingUserClickRequest())
        deliverUserStepRequest();
}

void CompanionManager::deliverUserStepRequest()
{
    // The request is read now, inside the capture, and not when the queued call runs. If a step is
    // set and cleared in quick succession, the guide gets the step and then none, in that order.
    // The guide is also the context of the call, so a call still queued is dropped when the guide
    // is destroyed.
    UserStepGuide* steps = m_parts.userSteps.get();
    QMetaObject::invokeMethod(
        steps,
        [steps, request = yorbAgentManager().pendingUserClickRequest()] { steps->handleUserStepRequest(request); },
        Qt::QueuedConnection);
}

void CompanionManager::bindIntegrations()
{
    disconnect(m_integrationsManagerChangesCancellable);
    m_integrationsManagerChangesCancellable =
        connect(&yorbIntegrationsManager(), &CompanionIntegrations::changed, this, &CompanionManager::changed);
}

QCoro::Task<> CompanionManager::refreshIntegrationsOnce()
{
    // Nothing is caught or checked, since refresh keeps its failures to itself. The result shows
    // up through the changed signal connected in bindIntegrations.
    co_await yorbIntegrationsManager().refresh();
}

// Refuses while a turn is being processed or answered; every other state lets the panel open. This
// is why stop has to put the state back to idle.
bool CompanionManager::mayOpenTypedRequestPanel() const
{
    const CompanionVoiceState state = m_voice->state();
    return state != CompanionVoiceState::processing && state != CompanionVoiceState::responding;
}

void CompanionManager::setLastTranscript(std::optional<QString> transcript)
{
    publish(m_lastTranscript, std::move(transcript), &CompanionManager::lastTranscriptChanged);
}

// The tour owns the target and no copy is kept here, so this getter and the two below read the
// same target and go back to none together. The signal for them is detectedElementChanged.
std::optional<QPointF> CompanionManager::detectedElementScreenLocation() const
{
    const std::optional<PointingTarget> target = m_pointerTour->pointingTarget();
    return target ? std::optional(target->screenLocation) : std::nullopt;
}

std::optional<QRectF> CompanionManager::detectedElementDisplayFrame() const
{
    const std::optional<PointingTarget> target = m_pointerTour->pointingTarget();
    return target ? std::optional(target->displayFrame) : std::nullopt;
}

std::optional<QString> CompanionManager::detectedElementBubbleText() const
{
    const std::optional<PointingTarget> target = m_pointerTour->pointingTarget();
    // Can be none even while a target is shown, because the text is optional within the target.
    return target ? target->bubbleText : std::nullopt;
}

void CompanionManager::setCurrentImprovedText(std::optional<QString> text)
{
    publish(m_currentImprovedText, std::move(text), &CompanionManager::currentImprovedTextChanged);
}

void CompanionManager::publishSettings()
{
    // Whoever changes a setting (a settings page, a setter here), the published property follows.
    m_settings.watch(Settings::cursorColor, this, [this](const QString&) {
        emit cursorColorChanged();
        m_overlayState.setCursorColor(cursorColor());
    });
    m_settings.watch(Settings::kolviCursorEnabled, this, [this](bool) { emit isKolviCursorEnabledChanged(); });
    // These toggles share one signal that does not say which of them changed, so a listener has to
    // read them all again.
    for (const Setting<bool>* toggle : {&Settings::roastMode, &Settings::typedReplyInText, &Settings::dockIcon})
        m_settings.watch(*toggle, this, [this](bool) { emit settingsChanged(); });
}

// A stored value that names no known colour gives the default colour instead of an error.
YorbCursorColor CompanionManager::cursorColor() const
{
    return YorbCursorColor::fromRawValue(m_settings.value(Settings::cursorColor)).value_or(YorbCursorColor());
}

void CompanionManager::setTranscribingMeeting(bool transcribing)
{
    publish(m_isTranscribingMeeting, transcribing, &CompanionManager::isTranscribingMeetingChanged);
}

void CompanionManager::setRequestingScreenContent(bool requesting)
{
    publish(m_isRequestingScreenContent, requesting, &CompanionManager::isRequestingScreenContentChanged);
}

// The panel is made at the first request, from the services the clients hold, and then kept. Once
// the coordinator is gone, its submit hook does nothing and its opening hook answers no.
TypedRequestPanel& CompanionManager::textInputPanelController()
{
    // Whoever keeps the panel's hooks may outlive the coordinator, so they hold it weakly.
    if (!m_textInputPanelController)
        m_textInputPanelController = m_clients->services().makeTypedRequestPanel(
            [self = QPointer(this)](const QString& text) {
                if (self)
                    self->submitTypedRequest(text);
            },
            [self = QPointer(this)] { return self && self->mayOpenTypedRequestPanel(); });
    return *m_textInputPanelController;
}

} // namespace kolvi
