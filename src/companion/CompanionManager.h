#pragma once

#include "app/shortcuts/PoclaPushToTalkShortcut.h"
#include "overlay/CompanionOverlayState.h"
#include "platform/Clock.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace kolvi {

class AuthManager;
class ClaudeAPI;
class CompanionPermissionProbe;
struct CompanionPermissions;
class GlobalPushToTalkShortcutMonitor;
class OverlayWindowManager;
class PoclaDictationManager;
class YorbAgentManager;

// The coordinator of every spoken turn, created once by the application delegate and kept for the
// whole run. It publishes the permission flags, the voice state and the settings the shell reads,
// and is started when a user is signed in and stopped when nobody is.
class CompanionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool hasAccessibilityPermission READ hasAccessibilityPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasScreenRecordingPermission READ hasScreenRecordingPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasMicrophonePermission READ hasMicrophonePermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasScreenContentPermission READ hasScreenContentPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool allPermissionsGranted READ allPermissionsGranted NOTIFY permissionsChanged)
    Q_PROPERTY(bool isDockIconEnabled READ isDockIconEnabled NOTIFY isDockIconEnabledChanged)
    Q_PROPERTY(bool isOverlayVisible READ isOverlayVisible NOTIFY isOverlayVisibleChanged)
    Q_PROPERTY(qreal currentAudioPowerLevel READ currentAudioPowerLevel NOTIFY currentAudioPowerLevelChanged)
public:
    static inline const QString dockIconEnabledKey = QStringLiteral("yorbDockIconEnabled");
    static inline const QString hasCompletedOnboardingKey = QStringLiteral("hasCompletedOnboarding");
    static inline const QString hasScreenContentPermissionKey = QStringLiteral("hasScreenContentPermission");
    static constexpr std::chrono::milliseconds accessibilityPollInterval{1500};

    // What the companion takes from the outside world; each one left empty is the desktop's own.
    struct Dependencies {
        Dependencies();
        Dependencies(Dependencies&&) noexcept;
        Dependencies& operator=(Dependencies&&) noexcept;
        ~Dependencies();

        std::unique_ptr<GlobalPushToTalkShortcutMonitor> shortcutMonitor;
        std::unique_ptr<PoclaDictationManager> dictationManager;
        std::unique_ptr<OverlayWindowManager> overlayWindowManager;
        std::unique_ptr<CompanionPermissionProbe> permissionProbe;
        Clock* clock = nullptr;
    };

    explicit CompanionManager(AuthManager& authManager, QObject* parent = nullptr);
    CompanionManager(AuthManager& authManager, Dependencies dependencies, QObject* parent = nullptr);
    ~CompanionManager() override;

    // Returns at once; never fails.
    void start();
    // Safe to call when never started.
    void stop();
    bool isRunning() const { return m_isRunning; }

    // Reads the four permissions again; the shortcut monitor runs exactly while the companion runs
    // and accessibility is trusted. The desktop answers later: the task ends once the answers are
    // applied (a refresh asked for while a read is out waits for that read).
    QCoro::Task<> refreshPermissions();

    bool hasAccessibilityPermission() const { return m_hasAccessibilityPermission; }
    bool hasScreenRecordingPermission() const { return m_hasScreenRecordingPermission; }
    bool hasMicrophonePermission() const { return m_hasMicrophonePermission; }
    bool hasScreenContentPermission() const { return m_hasScreenContentPermission; }
    bool allPermissionsGranted() const;
    // The permission poll is waiting for accessibility.
    bool isPollingPermissions() const { return m_accessibilityCheckTimer.isActive(); }

    CompanionVoiceState voiceState() const { return m_voiceState; }
    qreal currentAudioPowerLevel() const { return m_currentAudioPowerLevel; }
    bool isOverlayVisible() const { return m_isOverlayVisible; }

    // Shown in the taskbar (with a window of its own) rather than only in the tray.
    bool isDockIconEnabled() const { return m_isDockIconEnabled; }

    // Made on first use, then always the same.
    YorbAgentManager& yorbAgentManager();
    ClaudeAPI& claudeAPI();

    AuthManager& authManager() const { return m_authManager; }
    GlobalPushToTalkShortcutMonitor& shortcutMonitor() const { return *m_shortcutMonitor; }
    PoclaDictationManager& poclaDictationManager() const { return *m_dictationManager; }
    OverlayWindowManager& overlayWindowManager() const { return *m_overlayWindowManager; }
    // The part of the published state the overlay reads.
    CompanionOverlayState& overlayState() { return m_overlayState; }

signals:
    void isRunningChanged();
    void permissionsChanged();
    void isDockIconEnabledChanged();
    void voiceStateChanged(kolvi::CompanionVoiceState state);
    void currentAudioPowerLevelChanged();
    void isOverlayVisibleChanged();
    // A permission read has been applied.
    void permissionsRead();

private:
    using Transition = PoclaPushToTalkShortcut::ShortcutTransition;

    void applyPermissions(const CompanionPermissions& permissions);
    QCoro::Task<> showOverlayOnceReady();
    void startAccessibilityPolling();
    void stopAccessibilityPolling();
    void bindDictationState();
    void bindAudioPowerLevel();
    void bindShortcutTransitions();
    void observeScreenParameterChanges();
    void removeScreenParameterObserver();
    void updateVoiceStateFromDictation();
    void setVoiceState(CompanionVoiceState state);
    void handleScreenParametersChange();
    void showOverlayOnAllScreens();
    void setOverlayVisible(bool visible);
    void handlePushToTalkTransition(Transition transition);
    void handleDictationChordTransition(Transition transition);
    void toggleTextInputPanel();

    AuthManager& m_authManager;
    Clock& m_clock;
    bool m_isRunning = false;
    bool m_hasAccessibilityPermission = false;
    bool m_hasScreenRecordingPermission = false;
    bool m_hasMicrophonePermission = false;
    bool m_hasScreenContentPermission = false;
    bool m_isDockIconEnabled = false;
    bool m_isOverlayVisible = false;
    CompanionVoiceState m_voiceState = CompanionVoiceState::idle;
    qreal m_currentAudioPowerLevel = 0;
    CompanionOverlayState m_overlayState;
    std::unique_ptr<ClaudeAPI> m_claudeAPI;
    std::unique_ptr<YorbAgentManager> m_agentManager;
    std::unique_ptr<GlobalPushToTalkShortcutMonitor> m_shortcutMonitor;
    std::unique_ptr<PoclaDictationManager> m_dictationManager;
    std::unique_ptr<OverlayWindowManager> m_overlayWindowManager;
    std::unique_ptr<CompanionPermissionProbe> m_permissionProbe;
    TimerHandle m_accessibilityCheckTimer;
    bool m_isReadingPermissions = false;
    // The dictation engine's state and level and the shortcut monitor's three subjects.
    QList<QMetaObject::Connection> m_subscriptions;
    QList<QMetaObject::Connection> m_screenParametersObserver;
};

} // namespace kolvi
