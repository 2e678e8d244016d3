#include "companion/CompanionManager.h"

#include "agent/AgentTaskStore.h"
#include "agent/SavedAgentTask.h"
#include "agent/YorbAgentManager.h"
#include "companion/CompanionAgentSession.h"
#include "companion/meetings/MeetingFlow.h"
#include "companion/meetings/MeetingRecording.h"
#include "companion/meetings/MeetingTranscriptionFlow.h"
#include "companion/pointing/CompanionCursorState.h"
#include "companion/pointing/PointerTour.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "companion/pointing/UserStepGuide.h"
#include "companion/prompts/CompanionPromptBuilder.h"
#include "companion/prompts/MemoryTags.h"
#include "companion/services/CompanionIntegrations.h"
#include "companion/services/CompanionServiceFactory.h"
#include "companion/services/SpeechClientPlayback.h"
#include "companion/state/DictationFollower.h"
#include "companion/state/OnboardingState.h"
#include "companion/state/TransientOverlayHide.h"
#include "companion/state/VoiceState.h"
#include "companion/state/VoiceStateWatchdog.h"
#include "companion/system/ApplicationRelauncher.h"
#include "companion/system/ClipboardPaste.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/system/CompanionPermissionProbe.h"
#include "companion/system/PermissionTracker.h"
#include "companion/system/PressContextSource.h"
#include "companion/system/PressTimeSnapshot.h"
#include "companion/system/ScreenArrangementWatch.h"
#include "companion/system/ScreenContentProbe.h"
#include "companion/turn/AgentCardStack.h"
#include "companion/turn/RegionFocusQuestion.h"
#include "companion/turn/ReplyHandling.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/SpokenPresentations.h"
#include "companion/turn/SpokenWalkthroughs.h"
#include "companion/turn/TourFollowUp.h"
#include "companion/turn/TranscriptDispatcher.h"
#include "companion/turn/TurnAssembly.h"
#include "companion/turn/TurnErrorHandling.h"
#include "companion/turn/TurnRequest.h"
#include "core/AuthManager.h"
#include "core/Settings.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "meetings/MeetingSupport.h"
#include "meetings/YorbMeetingStore.h"
#include "overlay/panels/YorbTranscriptionPillController.h"
#include "overlay/windows/OverlayWindowManager.h"
#include "platform/DetachedTask.h"
#include "platform/LogText.h"
#include "platform/NotificationHub.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/GlobalClickMonitor.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "speech/output/ElevenLabsTTSClient.h"
#include "speech/output/OwnSpeech.h"
#include "speech/output/QtSystemVoice.h"
#include "tools/StandardAgentTools.h"
#include "tools/framework/AgentToolExecuting.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace kolvi {

CompanionManager::Dependencies::Dependencies() = default;
CompanionManager::Dependencies::Dependencies(Dependencies&&) noexcept = default;
CompanionManager::Dependencies& CompanionManager::Dependencies::operator=(Dependencies&&) noexcept = default;
CompanionManager::Dependencies::~Dependencies() = default;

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
    , m_services(std::move(dependencies.services))
    , m_pressContext(std::move(dependencies.pressContext))
    , m_appleTTSSynthesizer(std::move(dependencies.systemVoice))
    , m_captureScreens(std::move(dependencies.captureScreens))
    , m_clipboardPaste(std::move(dependencies.clipboardPaste))
    , m_agentTaskStore(*dependencies.agentTaskStore)
    , m_panel(*dependencies.panel)
    , m_agentSession(std::make_unique<CompanionAgentSession>(*this))
    , m_pointerTour(std::make_unique<PointerTour>(std::move(dependencies.tourClickMonitor)))
    , m_annotations(std::make_unique<ScreenAnnotationPublisher>(m_clock))
    , m_cursorState(std::make_unique<CompanionCursorState>(m_overlayState, *m_pointerTour, *m_annotations,
                                                           [this] { return cursorColor().color(); }))
{
    m_overlayState.setCursorColor(cursorColor());
    publishSettings();
    publishVoiceState();
    connect(m_pointerTour.get(), &PointerTour::pointingTargetChanged, this, [this] {
        emit detectedElementChanged();
        emit changed();
    });
    connect(m_pointerTour.get(), &PointerTour::tourClicked, this, &CompanionManager::continueTourAfterClick);
    connect(m_annotations.get(), &ScreenAnnotationPublisher::screenAnnotationsChanged, this,
            &CompanionManager::changed);
    connect(this, &CompanionManager::cursorColorChanged, m_cursorState.get(), &CursorOverlayState::cursorColorChanged);
    m_permissions = std::make_unique<PermissionTracker>(PermissionTracker::Collaborators{
        .probe = *m_permissionProbe,
        .analytics = *m_analytics,
        .relauncher = *m_relauncher,
        .clock = m_clock,
        .console = m_console,
    });
    // At every read, so the key chords come alive within one poll of accessibility being granted
    // and die when it is taken away; nothing listens to the keyboard while the companion is stopped.
    connect(m_permissions.get(), &PermissionTracker::accessibilityChecked, this, [this](bool trusted) {
        if (trusted && m_isRunning)
            m_shortcutMonitor->startMonitoring();
        else
            m_shortcutMonitor->stopMonitoring();
    });
    connect(m_permissions.get(), &PermissionTracker::changed, this, [this] {
        emit permissionsChanged();
        emit changed();
    });
    m_transientHideTask = std::make_unique<TransientOverlayHide>(TransientOverlayHide::Collaborators{
        .clock = m_clock,
        .isSpeaking = [this] { return m_elevenLabsTTSClient && m_elevenLabsTTSClient->isPlaying(); },
        .isPointing = [this] { return m_pointerTour->pointingTarget().has_value(); },
        .hideOverlay =
            [this] {
                m_overlayWindowManager->fadeOutOverlay(transientOverlayFadeSeconds);
                setOverlayVisible(false);
            },
    });
    m_screenArrangement = std::make_unique<ScreenArrangementWatch>([this] { handleScreenParametersChange(); });
    m_dictationFollower = std::make_unique<DictationFollower>(DictationFollower::Collaborators{
        .dictation = *m_dictationManager,
        .voice = *m_voice,
        .isTurnRunning = [this] { return isTurnRunning(); },
        .scheduleTransientOverlayHide = [this] { scheduleTransientOverlayHide(); },
    });
    connect(m_dictationFollower.get(), &DictationFollower::audioPowerLevelChanged, this, [this](qreal level) {
        publish(m_currentAudioPowerLevel, level, &CompanionManager::currentAudioPowerLevelChanged);
        m_overlayState.setCurrentAudioPowerLevel(level);
    });
    m_speechPlayback = dependencies.speechPlayback
        ? std::move(dependencies.speechPlayback)
        : std::make_unique<SpeechClientPlayback>([this]() -> ElevenLabsTTSClient& { return elevenLabsTTSClient(); });
    const KnowledgeStores& knowledge = *dependencies.knowledge;
    m_promptBuilder = std::make_unique<CompanionPromptBuilder>(knowledge, m_log);
    m_speechOutput = std::make_unique<SpeechOutput>(SpeechOutput::Collaborators{
        .clock = m_clock,
        .log = m_log,
        .speech = *m_speechPlayback,
        .systemVoice = *m_appleTTSSynthesizer,
        .requestAcknowledgment =
            [this](QString transcript, QList<ConversationTurn> history, std::optional<QString> token,
                   CancelTokenPtr cancel) {
                return acknowledgmentAPI().generateAcknowledgment(std::move(transcript), std::move(history),
                                                                  std::move(token), std::move(cancel));
            },
        .conversationHistory = [this] { return m_conversationHistory; },
        .answersInText = [this] { return currentTurnCameFromTyping() && isTypedReplyInTextEnabled(); },
        .voice = *m_voice,
    });
    m_turnAssembly = makeTurnAssembly();
    m_replyHandling = makeReplyHandling(*dependencies.toasts, knowledge);
    m_turnErrors = makeTurnErrorHandling();
    m_tourFollowUp = makeTourFollowUp();
    m_voiceStateWatchdogTask = std::make_unique<VoiceStateWatchdog>(m_clock, [this] { forceResetStuckTurn(); });
    m_userSteps = makeUserStepGuide(std::move(dependencies.userStepMonitor), std::move(dependencies.pointerLocation));
    m_meetingRecording = std::make_unique<MeetingRecording>(this);
    if (auto* systemVoice = dynamic_cast<QtSystemVoice*>(m_appleTTSSynthesizer.get()))
        m_meetingRecording->ownSpeech().follow(*systemVoice);
    m_meetingFlow = dependencies.meetingFlow ? std::move(dependencies.meetingFlow)
                                             : makeMeetingFlow(knowledge.memory, *dependencies.meetingStore);
    m_presentations = dependencies.presentations
        ? std::move(dependencies.presentations)
        : makeWalkthroughs(*dependencies.keyboardHint, *dependencies.capabilitiesShowcase);
    m_pressTimeSnapshot = std::make_unique<PressTimeSnapshot>(*m_pressContext, m_console);
    const auto playSound = std::move(dependencies.playChordSound);
    m_keyChords = std::make_unique<KeyChordHandler>(keyChordCollaborators(playSound));
    m_transcriptDispatcher = std::make_unique<TranscriptDispatcher>(TranscriptDispatcher::Collaborators{
        .snapshot = *m_pressTimeSnapshot,
        .meetings = *m_meetingFlow,
        .analytics = *m_analytics,
        .log = m_log,
        .textInputPanel = [this]() -> TypedRequestPanel& { return textInputPanelController(); },
        .agent = *m_agentSession,
        .voice = *m_voice,
        .turn = *this,
        .presentations = *m_presentations,
        .isTranscribingMeeting = [this] { return m_isTranscribingMeeting; },
        .takeMeetingOffer = [this] { return std::exchange(m_didJustOfferMeetingTranscription, false); },
        .takeRegionCrop = [this] { return std::exchange(m_pendingFocusRegionImageData, std::nullopt); },
        .isTypedReplyInTextEnabled = [this] { return isTypedReplyInTextEnabled(); },
    });
    AgentResultPanelController::Desktop cardDesktop = std::move(dependencies.agentCardDesktop);
    if (!cardDesktop.clock)
        cardDesktop.clock = &m_clock;
    m_agentCards = std::make_unique<AgentCardStack>(AgentCardStack::Collaborators{
        .voice = *m_voice,
        .dictation = *m_dictationManager,
        .desktop = std::move(cardDesktop),
        .playSound = playSound,
        .handleFollowUp = [this](const QString& text,
                                 const QUuid& taskID) { handleTranscript(text, taskID, false, false); },
        .panel = m_panel,
    });
    m_regionFocus = std::make_unique<RegionFocusQuestion>(RegionFocusQuestion::Collaborators{
        .dictation = *m_dictationManager,
        .toasts = *dependencies.toasts,
        .playSound = playSound,
        .captureFrontApplication = [this] { m_pressTimeSnapshot->captureFrontApplication(); },
        .setPendingRegion =
            [this](std::optional<QByteArray> imageData) { m_pendingFocusRegionImageData = std::move(imageData); },
        .hasPendingRegion = [this] { return m_pendingFocusRegionImageData.has_value(); },
        .setLastTranscript = [this](const QString& text) { setLastTranscript(text); },
        .handleTranscript = [this](const QString& text) { handleTranscript(text, std::nullopt, false, false); },
    });
    // The region-focus gesture asks through the overlay state.
    connect(&m_overlayState, &CompanionOverlayState::regionFocusBeginRequested, this,
            &CompanionManager::beginRegionFocus);
    connect(&m_overlayState, &CompanionOverlayState::regionFocusCompletionRequested, this,
            &CompanionManager::completeRegionFocus);
    connect(&m_overlayState, &CompanionOverlayState::regionFocusAbandonRequested, m_regionFocus.get(),
            &RegionFocusQuestion::abandonRegionFocus);
}

KeyChordHandler::Collaborators CompanionManager::keyChordCollaborators(
    std::function<void(KeyChordHandler::Sound, std::chrono::milliseconds)> playSound)
{
    return KeyChordHandler::Collaborators{
        .clock = m_clock,
        .console = m_console,
        .analytics = *m_analytics,
        .dictation = *m_dictationManager,
        .snapshot = *m_pressTimeSnapshot,
        .playSound = std::move(playSound),
        .onboarding = *m_onboarding,
        .improvedTextToContinue = [this] { return m_currentImprovedText ? m_lastImprovedText : std::nullopt; },
        .resetAfterStuckDictation = [this] { resetAfterStuckDictation(); },
        .cancelTransientOverlayHide = [this] { m_transientHideTask->cancel(); },
        .showOverlayForPress =
            [this] {
                if (!isKolviCursorEnabled() && !m_isOverlayVisible)
                    showOverlayWithoutWelcome();
            },
        .panel = m_panel,
        .agent = *m_agentSession,
        .turn = *this,
        .cutSpeech = [this] { cutSpeech(); },
        .clearPointing = [this] { clearPointing(); },
        .setLastTranscript = [this](const QString& text) { setLastTranscript(text); },
        .prepareScreens = [this] { return m_turnAssembly->prepareScreens(); },
        .handleTranscript =
            [this](const QString& text, bool isDictation, std::shared_ptr<PreparedScreenCapture> releaseScreens) {
                m_transcriptDispatcher->handleTranscript(text, std::nullopt, isDictation, false,
                                                         std::move(releaseScreens));
            },
    };
}

std::unique_ptr<TurnAssembly> CompanionManager::makeTurnAssembly()
{
    return std::make_unique<TurnAssembly>(TurnAssembly::Collaborators{
        .clock = m_clock,
        .log = m_log,
        .console = m_console,
        .captureScreens =
            [this](bool allScreens) { return m_captureScreens(false, ScreenCaptureRace::maxDimension, allScreens); },
        .accessToken = [this] { return m_authManager.accessToken(); },
        .voice = *m_voice,
        .turn = *this,
        .setLastCursorScreenCapture =
            [this](std::optional<CompanionScreenCapture> capture) { m_lastCursorScreenCapture = std::move(capture); },
        .setToolScreenshotScale =
            [this](double scaleX, double scaleY) {
                if (AgentToolExecuting* executor = yorbAgentManager().loopServices().toolExecutor)
                    executor->setLastScreenshotScale(scaleX, scaleY);
            },
        .prompts = *m_promptBuilder,
        .isRoastModeEnabled = [this] { return isRoastModeEnabled(); },
        .supportsMeetingTranscription = [this] { return m_meetingFlow->isSupported(); },
        .setDidOfferMeetingTranscription = [this](bool offered) { m_didJustOfferMeetingTranscription = offered; },
        .conversationHistory = [this] { return m_conversationHistory; },
        .taskStore = [this]() -> AgentTaskStore& { return agentTaskStore(); },
        .setModel = [this](const QString& model) { claudeAPI().setModel(model); },
        .agent = *m_agentSession,
        .streamResponse =
            [this](QList<LabeledImage> images, QString systemPrompt, QList<ConversationTurn> history, QString userText,
                   std::optional<QString> token, CancelTokenPtr cancel) {
                return claudeAPI().streamResponse(
                    std::move(images), std::move(systemPrompt), std::move(history), std::move(userText),
                    std::move(token), [](const QString&) {}, std::move(cancel));
            },
        .speech = *m_speechOutput,
    });
}

std::unique_ptr<ReplyHandling> CompanionManager::makeReplyHandling(YorbActionToastPresenter& toasts,
                                                                   KnowledgeStores knowledge)
{
    return std::make_unique<ReplyHandling>(ReplyHandling::Collaborators{
        .clock = m_clock,
        .log = m_log,
        .console = m_console,
        .analytics = *m_analytics,
        .speech = *m_speechOutput,
        .speechPlayback = *m_speechPlayback,
        .paste = *m_clipboardPaste,
        .taskStore = [this]() -> AgentTaskStore& { return agentTaskStore(); },
        .conversationHistory = m_conversationHistory,
        .applyMemoryTags =
            [&toasts, knowledge](const QString& reply, const std::optional<QString>& bundleIdentifier) {
                MemoryTags::applyMemoryTags(reply, bundleIdentifier, knowledge, toasts);
            },
        .randomPasteConfirmation = &ReplyHandling::randomPasteConfirmation,
        .answersInText = [this] { return currentTurnCameFromTyping() && isTypedReplyInTextEnabled(); },
        .typedPanel = [this]() -> TypedRequestPanel& { return textInputPanelController(); },
        .voice = *m_voice,
        .turn = *this,
        .pointing = *this,
        .setImprovedText =
            [this](std::optional<QString> text) {
                setCurrentImprovedText(text);
                setLastImprovedText(std::move(text));
            },
        .panel = m_panel,
        .agent = *m_agentSession,
        .hasAgentCard = [this](const QUuid& taskID) { return m_agentCards->controller(taskID) != nullptr; },
        .presentAgentCard = [this](const AgentTaskResult& result) { presentAgentCard(result); },
    });
}

std::optional<QUuid> CompanionManager::currentAgentTaskID() const
{
    return m_replyHandling->currentAgentTaskID();
}

AgentTaskStore& CompanionManager::agentTaskStore() const
{
    return m_agentTaskStore;
}

// Views learn of a change after it happened; stop is the delegate's business at termination.
CompanionManager::~CompanionManager() = default;

template <typename T> void CompanionManager::publish(T& field, T value, void (CompanionManager::*signal)())
{
    if (field == value)
        return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

void CompanionManager::printConsoleLine(const QString& line) const
{
    m_console(line);
}

void CompanionManager::start()
{
    if (m_isRunning)
        return;
    m_isRunning = true;
    runDetached(readPermissionsAtStart(), this);
    startAccessibilityPolling();
    m_dictationFollower->start();
    bindShortcutTransitions();
    // Made now so its connection is ready for the first turn.
    claudeAPI();
    bindAgentManager();
    bindIntegrations();
    runDetached(refreshIntegrationsOnce(), this);
    m_screenArrangement->start();
    emit isRunningChanged();
}

QCoro::Task<> CompanionManager::readPermissionsAtStart()
{
    const QPointer<CompanionManager> self(this);
    co_await refreshPermissions();
    if (!self || !m_isRunning)
        co_return;
    printConsoleLine(QStringLiteral("🔑 Kolvi start — ") + m_permissions->describe(hasScreenContentPermission())
                     + QStringLiteral(", onboarded: ")
                     + LogText::flag(m_settings.value(Settings::hasCompletedOnboarding)));
    if (shouldBringBackOverlay())
        showOverlayWithoutWelcome();
}

void CompanionManager::stop()
{
    m_meetingFlow->endMeetingNow();
    m_shortcutMonitor->stopMonitoring();
    m_keyChords->cancel();
    m_dictationManager->cancelDictation(true);
    m_overlayWindowManager->hideOverlay();
    setOverlayVisible(false);
    m_transientHideTask->cancel();
    m_pointerTour->stopTourClickMonitor();
    m_userSteps->stopAgentClickMonitor();
    cancelCurrentTurn();
    m_speechOutput->cancelTurnSpeech();
    cutSpeech();
    m_appleTTSSynthesizer->stop();
    cancelVoiceStateWatchdog();
    // A confirmation still waiting is denied, so no command runs after sign-out.
    if (m_agentManager)
        m_agentManager->resetAgentTask();
    // A guided step the reset ended is handed to the step guide later, which then arms the watchdog
    // for the turn it takes to go on; none goes on after a stop.
    QMetaObject::invokeMethod(
        m_userSteps.get(),
        [this] {
            if (!m_isRunning)
                cancelVoiceStateWatchdog();
        },
        Qt::QueuedConnection);
    clearScreenAnnotations();
    m_dictationFollower->stop();
    disconnect(m_shortcutTransitionCancellable);
    disconnect(m_dictationShortcutTransitionCancellable);
    m_permissions->stopPolling();
    m_screenArrangement->stop();
    // The next account never sees the text this one had improved.
    setCurrentImprovedText(std::nullopt);
    setLastImprovedText(std::nullopt);
    // Nothing of the ended turn answers any more; a state left at responding would keep the next
    // session's typed requests waiting for it.
    setVoiceState(CompanionVoiceState::idle);
    if (!m_isRunning)
        return;
    m_isRunning = false;
    emit isRunningChanged();
}

void CompanionManager::cancelCurrentTurn()
{
    if (m_currentResponseTask)
        m_currentResponseTask->cancel();
    m_currentResponseTask.reset();
}

QCoro::Task<> CompanionManager::runCompanionTurn(TurnRequest request)
{
    const QPointer<CompanionManager> self(this);
    const CancelTokenPtr cancel = m_currentResponseTask ? m_currentResponseTask : CancelToken::create();
    QCoro::Task<TurnOutcome> assembling = m_turnAssembly->run(std::move(request), cancel);
    const TurnOutcome outcome = co_await assembling;
    if (!self || outcome.endedBeforeRequest)
        co_return;
    if (!outcome.reply.isSuccess() || cancel->isCancelled()) {
        handleTurnError(outcome, cancel);
    } else {
        QCoro::Task<> replying = handleReply(outcome, cancel);
        co_await replying;
    }
    if (self && m_currentResponseTask == cancel)
        m_currentResponseTask.reset();
}

QCoro::Task<> CompanionManager::handleReply(const TurnOutcome& outcome, CancelTokenPtr cancel)
{
    return m_replyHandling->handleReply(outcome, std::move(cancel));
}

void CompanionManager::handleTurnError(const TurnOutcome& outcome, const CancelTokenPtr& cancel)
{
    m_turnErrors->handleTurnError(outcome.reply, cancel);
}

std::unique_ptr<TurnErrorHandling> CompanionManager::makeTurnErrorHandling()
{
    return std::make_unique<TurnErrorHandling>(TurnErrorHandling::Collaborators{
        .log = m_log,
        .analytics = *m_analytics,
        .console = m_console,
        .silenceTurnSpeech = [this] { m_speechOutput->cancelTurnSpeech(); },
        .agent = *m_agentSession,
        .voice = *m_voice,
        .turn = *this,
    });
}

void CompanionManager::continueTourAfterClick()
{
    const CancelTokenPtr superseded = m_currentResponseTask;
    m_currentResponseTask = CancelToken::create();
    // A turn still speaking the answer that started the tour goes on; whatever ends the follow-up
    // (a press, a new request, stop) ends it as well.
    if (superseded)
        connect(m_currentResponseTask.get(), &CancelToken::cancelled, superseded.get(), &CancelToken::cancel);
    runDetached(runTourFollowUp(m_currentResponseTask), this);
}

QCoro::Task<> CompanionManager::runTourFollowUp(CancelTokenPtr cancel)
{
    const QPointer<CompanionManager> self(this);
    QCoro::Task<> following = m_tourFollowUp->continueTourAfterClick(cancel);
    co_await following;
    if (self)
        finishResponseTask(cancel);
}

std::unique_ptr<TourFollowUp> CompanionManager::makeTourFollowUp()
{
    return std::make_unique<TourFollowUp>(TourFollowUp::Collaborators{
        .clock = m_clock,
        .accessToken = [this] { return m_authManager.accessToken(); },
        .captureScreens = [this](int maxDimension) { return m_captureScreens(false, maxDimension, true); },
        .streamResponse =
            [this](QList<LabeledImage> images, QString systemPrompt, QList<ConversationTurn> history, QString userText,
                   std::optional<QString> token, CancelTokenPtr cancel) {
                return claudeAPI().streamResponse(
                    std::move(images), std::move(systemPrompt), std::move(history), std::move(userText),
                    std::move(token), [](const QString&) {}, std::move(cancel));
            },
        .conversationHistory = [this] { return m_conversationHistory; },
        .rememberExchange =
            [this](ConversationTurn exchange) {
                ReplyHandling::appendToHistory(m_conversationHistory, std::move(exchange));
            },
        .pointing = *this,
        .speech = *m_speechPlayback,
        .speechOutput = *m_speechOutput,
        .turn = *this,
        .voice = *m_voice,
    });
}

void CompanionManager::cancelAcknowledgment()
{
    m_speechOutput->cancelAcknowledgment();
}

QCoro::Task<> CompanionManager::waitForSpeechToFinish()
{
    return m_speechOutput->waitForSpeechToFinish();
}

void CompanionManager::speakWithSystemVoice(const QString& text)
{
    m_speechOutput->speakWithSystemVoice(text);
}

void CompanionManager::armVoiceStateWatchdog()
{
    m_voiceStateWatchdogTask->arm();
}

void CompanionManager::cancelVoiceStateWatchdog()
{
    m_voiceStateWatchdogTask->cancel();
}

bool CompanionManager::isVoiceStateWatchdogArmed() const
{
    return m_voiceStateWatchdogTask->isArmed();
}

void CompanionManager::forceResetStuckTurn()
{
    // Nothing is said to the user: every part of the turn is only brought back to rest.
    m_log.log(YorbDebugLog::Category::error,
              QStringLiteral("watchdog fired — force-reset to idle after 90s with no progress"));
    printConsoleLine(
        QStringLiteral("⚠️ Voice pipeline watchdog fired — force-resetting to idle after 90s stuck"));
    cancelCurrentTurn();
    m_dictationManager->cancelDictation(true);
    cutSpeech();
    yorbAgentManager().resetAgentTask();
    setVoiceState(CompanionVoiceState::idle);
    scheduleTransientOverlayHide();
}

std::unique_ptr<SpokenPresentations> CompanionManager::makeWalkthroughs(YorbKeyboardHintController& keyboardHint,
                                                                        YorbCapabilitiesShowcaseController& showcase)
{
    return std::make_unique<SpokenWalkthroughs>(SpokenWalkthroughs::Collaborators{
        .clock = m_clock,
        .turn = *this,
        .speak = [this](const QString& text,
                        CancelTokenPtr cancel) { return elevenLabsTTSClient().speak(text, std::move(cancel)); },
        .speechOutput = *m_speechOutput,
        .voice = *m_voice,
        .panel = m_panel,
        .keyboardHint = keyboardHint,
        .capabilitiesShowcase = showcase,
    });
}

CancelTokenPtr CompanionManager::takeOverResponseTask()
{
    silenceCompanion();
    cancelVoiceStateWatchdog();
    m_currentResponseTask = CancelToken::create();
    return m_currentResponseTask;
}

void CompanionManager::finishResponseTask(const CancelTokenPtr& task)
{
    if (m_currentResponseTask == task)
        m_currentResponseTask.reset();
}

void CompanionManager::triggerOnboarding()
{
    m_panel.dismissPanel();
    m_settings.setValue(Settings::hasCompletedOnboarding, true);
    m_analytics->send(QStringLiteral("onboarding_started"));
    showOverlayWithoutWelcome();
}

QCoro::Task<> CompanionManager::refreshPermissions()
{
    return m_permissions->refresh();
}

bool CompanionManager::isPollingPermissions() const
{
    return m_permissions->isPolling();
}

void CompanionManager::startAccessibilityPolling()
{
    // Keeps going after accessibility is granted, so every flag follows the system settings for
    // the whole signed-in time.
    m_permissions->startPolling();
}

QCoro::Task<> CompanionManager::requestScreenContentPermission()
{
    QPointer<CompanionManager> self(this);
    const Result<std::optional<QSize>> captured = co_await m_screenContentProbe->captureStill(screenContentTestSize);
    if (!self)
        co_return;
    if (captured.isFailure())
        printConsoleLine(QStringLiteral("⚠️ Screen content permission request failed: ")
                         + captured.error().description);
    if (!captured.isSuccess() || !captured.value()) {
        setRequestingScreenContent(false);
        co_return;
    }
    const QSize size = *captured.value();
    const bool didCapture = size.width() >= 1 && size.height() >= 1;
    printConsoleLine(QStringLiteral("🔑 Screen content capture result — width: %1, height: %2, didCapture: %3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(LogText::flag(didCapture)));
    setRequestingScreenContent(false);
    if (!didCapture)
        co_return;
    m_permissions->grantScreenContent();
    if (shouldBringBackOverlay() && !m_isOverlayVisible)
        showOverlayWithoutWelcome();
}

bool CompanionManager::shouldBringBackOverlay() const
{
    return m_settings.value(Settings::hasCompletedOnboarding) && allPermissionsGranted() && isKolviCursorEnabled();
}

CompanionVoiceState CompanionManager::voiceState() const
{
    return m_voice->state();
}

void CompanionManager::setVoiceState(CompanionVoiceState state)
{
    m_voice->setState(state);
}

void CompanionManager::publishVoiceState()
{
    connect(m_voice.get(), &VoiceState::stateChanged, this, [this](CompanionVoiceState state) {
        m_overlayState.setVoiceState(state);
        emit voiceStateChanged(state);
        emit changed();
    });
    connect(m_voice.get(), &VoiceState::deepThinkingLabelChanged, this, [this] {
        m_overlayState.setDeepThinkingLabel(m_voice->deepThinkingLabel());
        emit deepThinkingLabelChanged();
        emit changed();
    });
    connect(m_onboarding.get(), &OnboardingState::changed, this, [this] {
        emit onboardingChanged();
        emit changed();
    });
}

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

void CompanionManager::handlePushToTalkTransition(Transition transition)
{
    if (transition == Transition::pressed)
        m_regionFocus->yieldDictation();
    m_keyChords->handlePushToTalkTransition(transition);
}

void CompanionManager::handleDictationChordTransition(Transition transition)
{
    if (transition == Transition::pressed)
        m_regionFocus->yieldDictation();
    m_keyChords->handleDictationChordTransition(transition);
}

void CompanionManager::toggleTextInputPanel()
{
    m_transcriptDispatcher->toggleTextInputPanel();
}

void CompanionManager::handleTranscript(const QString& transcript, std::optional<QUuid> agentTaskID, bool isDictation,
                                        bool cameFromTyping)
{
    m_transcriptDispatcher->handleTranscript(transcript, agentTaskID, isDictation, cameFromTyping);
}

void CompanionManager::submitTypedRequest(const QString& text)
{
    m_transcriptDispatcher->submitTypedRequest(text);
}

void CompanionManager::resumeUserStepWithSpeech(const QString& text)
{
    m_transcriptDispatcher->resumeUserStepWithSpeech(text);
}

bool CompanionManager::currentTurnCameFromTyping() const
{
    return m_transcriptDispatcher->currentTurnCameFromTyping();
}

void CompanionManager::presentAgentCard(const AgentTaskResult& result)
{
    m_agentCards->presentAgentCard(result);
}

void CompanionManager::reopenSavedAgentTask(const SavedAgentTask& task)
{
    m_agentCards->reopenSavedAgentTask(task);
}

void CompanionManager::beginAgentCardFollowUp(const QUuid& taskID)
{
    m_agentCards->beginAgentCardFollowUp(taskID);
}

void CompanionManager::handleAgentCardFollowUp(const QString& text, const QUuid& taskID)
{
    m_agentCards->handleAgentCardFollowUp(text, taskID);
}

void CompanionManager::removeAgentCard(const QUuid& taskID)
{
    m_agentCards->removeAgentCard(taskID);
}

void CompanionManager::layoutAgentCards()
{
    m_agentCards->layoutAgentCards();
}

void CompanionManager::beginRegionFocus()
{
    m_regionFocus->beginRegionFocus();
}

void CompanionManager::completeRegionFocus(const QByteArray& imageData)
{
    m_regionFocus->completeRegionFocus(imageData);
}

void CompanionManager::handleRegionFocusTranscript(const QString& text)
{
    m_regionFocus->handleRegionFocusTranscript(text);
}

void CompanionManager::startKeyboardShortcutWalkthrough()
{
    m_presentations->startKeyboardShortcutWalkthrough();
}

void CompanionManager::startCapabilitiesIntro()
{
    m_presentations->startCapabilitiesIntro();
}

void CompanionManager::startTurn(TurnRequest request)
{
    m_currentResponseTask = CancelToken::create();
    runDetached(runCompanionTurn(std::move(request)), this);
}

void CompanionManager::cutSpeech()
{
    m_speechPlayback->stop();
}

void CompanionManager::silenceCompanion()
{
    cancelCurrentTurn();
    m_speechOutput->cancelAgentPreambles();
    cancelAcknowledgment();
    yorbAgentManager().resetAgentTask();
    cutSpeech();
}

void CompanionManager::resetAfterStuckDictation()
{
    cancelCurrentTurn();
    cancelVoiceStateWatchdog();
    yorbAgentManager().resetAgentTask();
    setVoiceState(CompanionVoiceState::idle);
}

void CompanionManager::clearPointing()
{
    clearDetectedElement();
    clearScreenAnnotations();
}

std::unique_ptr<MeetingFlow> CompanionManager::makeMeetingFlow(MemoryStore& memory, YorbMeetingStore& meetings)
{
    connect(this, &CompanionManager::isRunningChanged, m_meetingRecording.get(), [this] {
        if (m_isRunning)
            m_meetingRecording->refreshSupport();
    });
    return std::make_unique<MeetingTranscriptionFlow>(MeetingTranscriptionFlow::Collaborators{
        .clock = m_clock,
        .log = m_log,
        .transcriber = m_meetingRecording->transcriber(),
        .pill = MeetingRecording::pill(),
        .isSupported = m_meetingRecording->isSupported(),
        .speak = [this](QString line) { return speakScriptedLine(std::move(line)); },
        .voice = *m_voice,
        .setTranscribingMeeting = [this](bool transcribing) { setTranscribingMeeting(transcribing); },
        .cancelCurrentTurn = [this] { cancelCurrentTurn(); },
        .accessToken = [this] { return m_authManager.accessToken(); },
        .summarize =
            [this](QString transcript, std::optional<QString> token, CancelTokenPtr cancel) {
                return claudeAPI().summarizeMeeting(std::move(transcript), std::move(token), std::move(cancel));
            },
        .saveMeeting = [&meetings](const SavedMeeting& meeting) { meetings.add(meeting); },
        .memory = memory,
        .unsupportedLine = UnavailableMeetingFlow::unsupportedLine,
    });
}

QCoro::Task<> CompanionManager::speakScriptedLine(QString line)
{
    const QPointer<CompanionManager> self(this);
    QCoro::Task<Result<>> speaking = elevenLabsTTSClient().speak(std::move(line));
    const Result<> spoken = co_await speaking;
    if (!self || !spoken.isSuccess())
        co_return;
    QCoro::Task<> playing = m_elevenLabsTTSClient->waitForPlaybackEnd();
    co_await playing;
}

void CompanionManager::bindAgentManager()
{
    disconnect(m_agentManagerChangesCancellable);
    m_agentManagerChangesCancellable =
        connect(&yorbAgentManager(), &YorbAgentManager::changed, this, &CompanionManager::changed);
    // Every value of the step request, each handled after the work that set it, and a step already
    // waiting. No step at the start has nothing to end: it must not take away a pointer shown meanwhile.
    const auto deliverUserStepRequest = [this] {
        QMetaObject::invokeMethod(
            m_userSteps.get(),
            [steps = m_userSteps.get(), request = yorbAgentManager().pendingUserClickRequest()] {
                steps->handleUserStepRequest(request);
            },
            Qt::QueuedConnection);
    };
    disconnect(m_userStepRequestCancellable);
    m_userStepRequestCancellable =
        connect(&yorbAgentManager(), &YorbAgentManager::pendingUserClickRequestChanged, this, deliverUserStepRequest);
    if (yorbAgentManager().pendingUserClickRequest())
        deliverUserStepRequest();
}

std::unique_ptr<UserStepGuide> CompanionManager::makeUserStepGuide(std::unique_ptr<GlobalClickMonitor> monitor,
                                                                   std::function<QPointF()> pointerLocation)
{
    return std::make_unique<UserStepGuide>(
        UserStepGuide::Collaborators{
            .clock = m_clock,
            .log = m_log,
            .pointer = *m_pointerTour,
            .annotations = *m_annotations,
            .watchdog = *m_voiceStateWatchdogTask,
            .pointerLocation = std::move(pointerLocation),
            .screenFrames = &GlobalCoordinates::screenFrames,
            .lastCursorScreenCapture = [this] { return m_lastCursorScreenCapture; },
            .agent = *m_agentSession,
            .voice = *m_voice,
            .pointing = *this,
        },
        std::move(monitor));
}

void CompanionManager::bindIntegrations()
{
    disconnect(m_integrationsManagerChangesCancellable);
    m_integrationsManagerChangesCancellable =
        connect(&yorbIntegrationsManager(), &CompanionIntegrations::changed, this, &CompanionManager::changed);
}

QCoro::Task<> CompanionManager::refreshIntegrationsOnce()
{
    co_await yorbIntegrationsManager().refresh();
}

void CompanionManager::handleScreenParametersChange()
{
    // The overlays follow the new arrangement: one per screen as it is now. What they show stays.
    if (!m_isOverlayVisible)
        return;
    printConsoleLine(QStringLiteral("🖥️ Screen arrangement changed — rebuilding overlays on %1 screen(s)")
                         .arg(QGuiApplication::screens().size()));
    showOverlayOnAllScreens();
}

void CompanionManager::showOverlayOnAllScreens()
{
    m_overlayWindowManager->showOverlay(QGuiApplication::screens(), m_cursorState.get());
}

void CompanionManager::showOverlay()
{
    if (!m_isOverlayVisible)
        showOverlayWithoutWelcome();
}

void CompanionManager::showOverlayWithoutWelcome()
{
    // The welcome belongs to the first appearance during onboarding, not to a pointer brought back.
    m_overlayWindowManager->hasShownOverlayBefore = true;
    showOverlayOnAllScreens();
    setOverlayVisible(true);
}

void CompanionManager::scheduleTransientOverlayHide()
{
    if (isKolviCursorEnabled() || !m_isOverlayVisible)
        return;
    m_transientHideTask->schedule();
}

bool CompanionManager::isTransientOverlayHidePending() const
{
    return m_transientHideTask->isPending();
}

bool CompanionManager::hasAccessibilityPermission() const
{
    return m_permissions->accessibility();
}

bool CompanionManager::hasScreenRecordingPermission() const
{
    return m_permissions->screenRecording();
}

bool CompanionManager::hasMicrophonePermission() const
{
    return m_permissions->microphone();
}

bool CompanionManager::hasScreenContentPermission() const
{
    return m_permissions->screenContent();
}

bool CompanionManager::allPermissionsGranted() const
{
    return m_permissions->allGranted();
}

bool CompanionManager::mayOpenTypedRequestPanel() const
{
    const CompanionVoiceState state = m_voice->state();
    return state != CompanionVoiceState::processing && state != CompanionVoiceState::responding;
}

void CompanionManager::setLastTranscript(std::optional<QString> transcript)
{
    publish(m_lastTranscript, std::move(transcript), &CompanionManager::lastTranscriptChanged);
}

std::optional<QString> CompanionManager::deepThinkingLabel() const
{
    return m_voice->deepThinkingLabel();
}

void CompanionManager::setDeepThinkingLabel(std::optional<QString> label)
{
    m_voice->setDeepThinkingLabel(std::move(label));
}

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
    return target ? target->bubbleText : std::nullopt;
}

QList<CompanionManager::PointingStep> CompanionManager::pendingPointingStepQueue() const
{
    return m_pointerTour->pendingPointingStepQueue();
}

void CompanionManager::startPointingTour(QList<PointingStep> stops)
{
    m_pointerTour->startPointingTour(std::move(stops));
}

void CompanionManager::advancePointingTour()
{
    m_pointerTour->advancePointingTour();
}

void CompanionManager::clearDetectedElement()
{
    m_pointerTour->clearDetectedElement();
}

QList<ScreenAnnotation> CompanionManager::screenAnnotations() const
{
    return m_annotations->screenAnnotations();
}

void CompanionManager::setScreenAnnotations(QList<ScreenAnnotation> annotations)
{
    m_annotations->setScreenAnnotations(std::move(annotations));
}

void CompanionManager::clearScreenAnnotations()
{
    m_annotations->clearScreenAnnotations();
}

CursorOverlayState& CompanionManager::cursorState() const
{
    return *m_cursorState;
}

bool CompanionManager::showOnboardingVideo() const
{
    return m_onboarding->showVideo();
}

void CompanionManager::setShowOnboardingVideo(bool show)
{
    m_onboarding->setShowVideo(show);
}

qreal CompanionManager::onboardingVideoOpacity() const
{
    return m_onboarding->videoOpacity();
}

QString CompanionManager::onboardingPromptText() const
{
    return m_onboarding->promptText();
}

qreal CompanionManager::onboardingPromptOpacity() const
{
    return m_onboarding->promptOpacity();
}

bool CompanionManager::showOnboardingPrompt() const
{
    return m_onboarding->showPrompt();
}

void CompanionManager::setCurrentImprovedText(std::optional<QString> text)
{
    publish(m_currentImprovedText, std::move(text), &CompanionManager::currentImprovedTextChanged);
}

void CompanionManager::setOverlayVisible(bool visible)
{
    publish(m_isOverlayVisible, visible, &CompanionManager::isOverlayVisibleChanged);
}

void CompanionManager::publishSettings()
{
    // Whoever changes a setting (a settings page, a setter here), the published property follows.
    m_settings.watch(Settings::cursorColor, this, [this](const QString&) {
        emit cursorColorChanged();
        emit changed();
        m_overlayState.setCursorColor(cursorColor());
    });
    m_settings.watch(Settings::kolviCursorEnabled, this, [this](bool) {
        emit isKolviCursorEnabledChanged();
        emit changed();
    });
    for (const Setting<bool>* toggle : {&Settings::roastMode, &Settings::typedReplyInText, &Settings::dockIcon})
        m_settings.watch(*toggle, this, [this](bool) {
            emit settingsChanged();
            emit changed();
        });
}

YorbCursorColor CompanionManager::cursorColor() const
{
    return YorbCursorColor::fromRawValue(m_settings.value(Settings::cursorColor)).value_or(YorbCursorColor());
}

void CompanionManager::setCursorColor(YorbCursorColor color)
{
    m_settings.setValue(Settings::cursorColor, color.rawValue());
}

bool CompanionManager::isKolviCursorEnabled() const
{
    return m_settings.value(Settings::kolviCursorEnabled);
}

void CompanionManager::setTranscribingMeeting(bool transcribing)
{
    publish(m_isTranscribingMeeting, transcribing, &CompanionManager::isTranscribingMeetingChanged);
}

bool CompanionManager::isRoastModeEnabled() const
{
    return m_settings.value(Settings::roastMode);
}

void CompanionManager::setRoastModeEnabled(bool enabled)
{
    m_settings.setValue(Settings::roastMode, enabled);
}

bool CompanionManager::isTypedReplyInTextEnabled() const
{
    return m_settings.value(Settings::typedReplyInText);
}

void CompanionManager::setTypedReplyInTextEnabled(bool enabled)
{
    m_settings.setValue(Settings::typedReplyInText, enabled);
}

bool CompanionManager::isDockIconEnabled() const
{
    return m_settings.value(Settings::dockIcon);
}

void CompanionManager::setDockIconEnabled(bool enabled)
{
    m_settings.setValue(Settings::dockIcon, enabled);
}

void CompanionManager::setRequestingScreenContent(bool requesting)
{
    publish(m_isRequestingScreenContent, requesting, &CompanionManager::isRequestingScreenContentChanged);
}

YorbAgentManager& CompanionManager::yorbAgentManager()
{
    if (!m_agentManager) {
        m_agentManager = std::make_unique<YorbAgentManager>(claudeAPI(), m_authManager, m_clock);
        m_toolExecutor = m_services->makeToolExecutor(m_clock);
        AgentLoopServices loop = m_agentManager->loopServices();
        loop.toolExecutor = m_toolExecutor.get();
        loop.log = &m_log;
        loop.notifications = &NotificationHub::shared();
        loop.tools = {StandardAgentTools::definitions(YorbToolMode::agentTask),
                      StandardAgentTools::definitions(YorbToolMode::guidedWalkthrough)};
        m_agentManager->setLoopServices(std::move(loop));
    }
    return *m_agentManager;
}

ClaudeAPI& CompanionManager::claudeAPI()
{
    if (!m_claudeAPI)
        m_claudeAPI = m_services->makeClaudeAPI(turnModel);
    return *m_claudeAPI;
}

ClaudeAPI& CompanionManager::acknowledgmentAPI()
{
    if (!m_acknowledgmentAPI)
        m_acknowledgmentAPI = m_services->makeClaudeAPI(acknowledgmentModel);
    return *m_acknowledgmentAPI;
}

ElevenLabsTTSClient& CompanionManager::elevenLabsTTSClient()
{
    if (!m_elevenLabsTTSClient) {
        m_elevenLabsTTSClient = m_services->makeSpeechClient();
        m_meetingRecording->ownSpeech().follow(*m_elevenLabsTTSClient);
    }
    return *m_elevenLabsTTSClient;
}

CompanionIntegrations& CompanionManager::yorbIntegrationsManager()
{
    if (!m_integrationsManager)
        m_integrationsManager = m_services->makeIntegrations(m_authManager);
    return *m_integrationsManager;
}

TypedRequestPanel& CompanionManager::textInputPanelController()
{
    if (!m_textInputPanelController) {
        QPointer<CompanionManager> self(this);
        m_textInputPanelController = m_services->makeTypedRequestPanel(
            [self](const QString& text) {
                if (self)
                    self->submitTypedRequest(text);
            },
            [self] { return self && self->mayOpenTypedRequestPanel(); });
    }
    return *m_textInputPanelController;
}

} // namespace kolvi
