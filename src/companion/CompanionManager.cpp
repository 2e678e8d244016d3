#include "companion/CompanionManager.h"

#include "agent/YorbAgentManager.h"
#include "app/core/YorbDebugLog.h"
#include "app/shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "companion/SystemPermissionProbe.h"
#include "llm/ClaudeAPI.h"
#include "overlay/OverlayWindowManager.h"
#include "platform/AppSettings.h"
#include "speech/dictation/PoclaDictationManager.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QScreen>

namespace kolvi {

namespace {

template <typename T>
std::unique_ptr<T> orDefault(std::unique_ptr<T> given)
{
    return given ? std::move(given) : std::make_unique<T>();
}

void detach(QCoro::Task<>) {}

} // namespace

CompanionManager::Dependencies::Dependencies() = default;
CompanionManager::Dependencies::Dependencies(Dependencies&&) noexcept = default;
CompanionManager::Dependencies& CompanionManager::Dependencies::operator=(Dependencies&&) noexcept = default;
CompanionManager::Dependencies::~Dependencies() = default;

CompanionManager::CompanionManager(AuthManager& authManager, QObject* parent)
    : CompanionManager(authManager, Dependencies{}, parent)
{
}

CompanionManager::CompanionManager(AuthManager& authManager, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_clock(dependencies.clock ? *dependencies.clock : Clock::system())
    , m_isDockIconEnabled(AppSettings::boolValue(dockIconEnabledKey, false))
    , m_shortcutMonitor(orDefault(std::move(dependencies.shortcutMonitor)))
    , m_dictationManager(orDefault(std::move(dependencies.dictationManager)))
    , m_overlayWindowManager(orDefault(std::move(dependencies.overlayWindowManager)))
    , m_permissionProbe(dependencies.permissionProbe ? std::move(dependencies.permissionProbe)
                                                     : std::make_unique<SystemPermissionProbe>())
{
}

CompanionManager::~CompanionManager()
{
    stop();
}

void CompanionManager::start()
{
    if (m_isRunning)
        return;
    m_isRunning = true;
    startAccessibilityPolling();
    bindDictationState();
    bindAudioPowerLevel();
    bindShortcutTransitions();
    observeScreenParameterChanges();
    emit isRunningChanged();
    detach(showOverlayOnceReady());
}

QCoro::Task<> CompanionManager::showOverlayOnceReady()
{
    const QPointer<CompanionManager> self(this);
    co_await refreshPermissions();
    if (!self || !m_isRunning)
        co_return;
    if (AppSettings::boolValue(hasCompletedOnboardingKey, false) && allPermissionsGranted())
        showOverlayOnAllScreens();
}

void CompanionManager::stop()
{
    m_shortcutMonitor->stopMonitoring();
    m_dictationManager->cancelDictation(true);
    m_overlayWindowManager->hideOverlay();
    setOverlayVisible(false);
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    stopAccessibilityPolling();
    removeScreenParameterObserver();
    if (!m_isRunning)
        return;
    m_isRunning = false;
    emit isRunningChanged();
}

QCoro::Task<> CompanionManager::refreshPermissions()
{
    const QPointer<CompanionManager> self(this);
    if (m_isReadingPermissions) {
        co_await qCoro(this, &CompanionManager::permissionsRead);
        co_return;
    }
    m_isReadingPermissions = true;
    const CompanionPermissions permissions = co_await m_permissionProbe->readPermissions();
    if (!self)
        co_return;
    m_isReadingPermissions = false;
    applyPermissions(permissions);
    emit permissionsRead();
}

void CompanionManager::applyPermissions(const CompanionPermissions& permissions)
{
    const bool wasAllGranted = allPermissionsGranted();
    const bool before[] = {m_hasAccessibilityPermission, m_hasScreenRecordingPermission, m_hasMicrophonePermission,
                           m_hasScreenContentPermission};

    m_hasAccessibilityPermission = permissions.accessibility;
    // At every refresh, so the key chords come alive within one poll of accessibility being granted
    // and die when it goes away; nothing listens to the keyboard while the companion is stopped.
    if (m_hasAccessibilityPermission && m_isRunning)
        m_shortcutMonitor->startMonitoring();
    else
        m_shortcutMonitor->stopMonitoring();
    if (m_hasAccessibilityPermission)
        stopAccessibilityPolling();
    m_hasScreenRecordingPermission = permissions.screenRecording;
    m_hasMicrophonePermission = permissions.microphone;
    // Granted once the screen-content test has passed; never taken back here.
    if (!m_hasScreenContentPermission)
        m_hasScreenContentPermission = AppSettings::boolValue(hasScreenContentPermissionKey, false);

    const bool after[] = {m_hasAccessibilityPermission, m_hasScreenRecordingPermission, m_hasMicrophonePermission,
                          m_hasScreenContentPermission};
    if (!std::equal(std::begin(before), std::end(before), std::begin(after)) || wasAllGranted != allPermissionsGranted())
        emit permissionsChanged();
}

void CompanionManager::startAccessibilityPolling()
{
    // Until a read finds accessibility; a tick while a read is still out leaves it to that one.
    stopAccessibilityPolling();
    m_accessibilityCheckTimer = m_clock.repeat(accessibilityPollInterval, this, [this] {
        if (!m_isReadingPermissions)
            detach(refreshPermissions());
    });
}

void CompanionManager::stopAccessibilityPolling()
{
    m_accessibilityCheckTimer.cancel();
}

void CompanionManager::bindDictationState()
{
    PoclaDictationManager* engine = m_dictationManager.get();
    for (auto changed : {&PoclaDictationManager::isRecordingFromKeyboardShortcutChanged,
                         &PoclaDictationManager::isRecordingFromMicrophoneButtonChanged,
                         &PoclaDictationManager::isFinalizingTranscriptChanged,
                         &PoclaDictationManager::isPreparingToRecordChanged})
        m_subscriptions.append(connect(engine, changed, this, &CompanionManager::updateVoiceStateFromDictation));
    updateVoiceStateFromDictation();
}

void CompanionManager::updateVoiceStateFromDictation()
{
    // Dictation never interrupts the spoken answer.
    if (m_voiceState == CompanionVoiceState::responding)
        return;
    const PoclaDictationManager& engine = *m_dictationManager;
    if (engine.isFinalizingTranscript())
        setVoiceState(CompanionVoiceState::processing);
    else if (engine.isRecordingFromKeyboardShortcut() || engine.isRecordingFromMicrophoneButton())
        setVoiceState(CompanionVoiceState::listening);
    else if (engine.isPreparingToRecord())
        setVoiceState(CompanionVoiceState::processing);
    else
        setVoiceState(CompanionVoiceState::idle);
}

void CompanionManager::setVoiceState(CompanionVoiceState state)
{
    if (state == m_voiceState)
        return;
    YorbDebugLog::shared().log(YorbDebugLog::Category::voiceState,
                               voiceStateName(m_voiceState) + QStringLiteral(" → ") + voiceStateName(state));
    m_voiceState = state;
    m_overlayState.setVoiceState(state);
    emit voiceStateChanged(state);
}

void CompanionManager::bindAudioPowerLevel()
{
    auto copyLevel = [this] {
        m_currentAudioPowerLevel = m_dictationManager->currentAudioPowerLevel();
        m_overlayState.setCurrentAudioPowerLevel(m_currentAudioPowerLevel);
        emit currentAudioPowerLevelChanged();
    };
    m_subscriptions.append(
        connect(m_dictationManager.get(), &PoclaDictationManager::currentAudioPowerLevelChanged, this, copyLevel));
    copyLevel();
}

void CompanionManager::bindShortcutTransitions()
{
    GlobalPushToTalkShortcutMonitor* monitor = m_shortcutMonitor.get();
    m_subscriptions.append(connect(monitor, &GlobalPushToTalkShortcutMonitor::shortcutTransitionPublisher, this,
                                   &CompanionManager::handlePushToTalkTransition));
    m_subscriptions.append(connect(monitor, &GlobalPushToTalkShortcutMonitor::dictationShortcutTransitionPublisher, this,
                                   &CompanionManager::handleDictationChordTransition));
    m_subscriptions.append(connect(monitor, &GlobalPushToTalkShortcutMonitor::textInputShortcutPublisher, this,
                                   &CompanionManager::toggleTextInputPanel));
}

void CompanionManager::handlePushToTalkTransition(Transition)
{
    // The spoken turn starts and ends here once the turn pipeline is in place.
}

void CompanionManager::handleDictationChordTransition(Transition)
{
    // Dictation into the focused field starts and ends here once the turn pipeline is in place.
}

void CompanionManager::toggleTextInputPanel()
{
    // The typed-request panel opens and closes here once it exists.
}

void CompanionManager::observeScreenParameterChanges()
{
    if (!m_screenParametersObserver.isEmpty())
        return;
    auto changed = [this] { handleScreenParametersChange(); };
    auto watch = [this, changed](QScreen* screen) {
        m_screenParametersObserver.append(connect(screen, &QScreen::geometryChanged, this, changed));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    m_screenParametersObserver.append(connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    }));
    m_screenParametersObserver.append(connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed));
}

void CompanionManager::removeScreenParameterObserver()
{
    for (const QMetaObject::Connection& observer : std::as_const(m_screenParametersObserver))
        disconnect(observer);
    m_screenParametersObserver.clear();
}

void CompanionManager::handleScreenParametersChange()
{
    // The overlays follow the new arrangement: one per screen as it is now.
    if (m_isOverlayVisible)
        m_overlayWindowManager->showOverlay(QGuiApplication::screens());
}

void CompanionManager::showOverlayOnAllScreens()
{
    // No first-appearance welcome for the overlay the companion brings back at start.
    m_overlayWindowManager->hasShownOverlayBefore = true;
    m_overlayWindowManager->showOverlay(QGuiApplication::screens());
    setOverlayVisible(true);
}

void CompanionManager::setOverlayVisible(bool visible)
{
    if (visible == m_isOverlayVisible)
        return;
    m_isOverlayVisible = visible;
    emit isOverlayVisibleChanged();
}

bool CompanionManager::allPermissionsGranted() const
{
    return m_hasAccessibilityPermission && m_hasScreenRecordingPermission && m_hasMicrophonePermission
        && m_hasScreenContentPermission;
}

YorbAgentManager& CompanionManager::yorbAgentManager()
{
    if (!m_agentManager)
        m_agentManager = std::make_unique<YorbAgentManager>(claudeAPI(), m_authManager, m_clock);
    return *m_agentManager;
}

ClaudeAPI& CompanionManager::claudeAPI()
{
    if (!m_claudeAPI)
        m_claudeAPI = std::make_unique<ClaudeAPI>(ClaudeAPI::configuredChatURL(), QStringLiteral("claude-sonnet-5"));
    return *m_claudeAPI;
}

} // namespace kolvi
