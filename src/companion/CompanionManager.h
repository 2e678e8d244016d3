#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace kolvi {

class AuthManager;
class GlobalPushToTalkShortcutMonitor;
class YorbAgentManager;

// The coordinator of every spoken turn, created once by the application delegate and kept for the
// whole run. It publishes the permission flags and settings the shell reads, and is started when a
// user is signed in and stopped when nobody is.
class CompanionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool hasAccessibilityPermission READ hasAccessibilityPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasScreenRecordingPermission READ hasScreenRecordingPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasMicrophonePermission READ hasMicrophonePermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasScreenContentPermission READ hasScreenContentPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool allPermissionsGranted READ allPermissionsGranted NOTIFY permissionsChanged)
    Q_PROPERTY(bool isDockIconEnabled READ isDockIconEnabled NOTIFY isDockIconEnabledChanged)
public:
    static inline const QString dockIconEnabledKey = QStringLiteral("yorbDockIconEnabled");

    // Without a monitor, the X11 one of the running session.
    explicit CompanionManager(AuthManager& authManager,
                              std::unique_ptr<GlobalPushToTalkShortcutMonitor> shortcutMonitor = nullptr,
                              QObject* parent = nullptr);
    ~CompanionManager() override;

    // Returns at once; never fails.
    void start();
    // Safe to call when never started.
    void stop();
    bool isRunning() const { return m_isRunning; }

    bool hasAccessibilityPermission() const { return m_hasAccessibilityPermission; }
    bool hasScreenRecordingPermission() const { return m_hasScreenRecordingPermission; }
    bool hasMicrophonePermission() const { return m_hasMicrophonePermission; }
    bool hasScreenContentPermission() const { return m_hasScreenContentPermission; }
    bool allPermissionsGranted() const;

    // Shown in the taskbar (with a window of its own) rather than only in the tray.
    bool isDockIconEnabled() const { return m_isDockIconEnabled; }

    // Made on first use, then always the same.
    YorbAgentManager& yorbAgentManager();

    AuthManager& authManager() const { return m_authManager; }
    GlobalPushToTalkShortcutMonitor& shortcutMonitor() const { return *m_shortcutMonitor; }

    // Permission flags as the permission checks report them.
    void setPermissions(bool accessibility, bool screenRecording, bool microphone, bool screenContent);

signals:
    void isRunningChanged();
    void permissionsChanged();
    void isDockIconEnabledChanged();

private:
    void applyShortcutMonitorState();

    AuthManager& m_authManager;
    bool m_isRunning = false;
    bool m_hasAccessibilityPermission = false;
    bool m_hasScreenRecordingPermission = false;
    bool m_hasMicrophonePermission = false;
    bool m_hasScreenContentPermission = false;
    bool m_isDockIconEnabled = false;
    QPointer<YorbAgentManager> m_agentManager;
    // Switched on while running with accessibility available. The dictation engine and the overlay
    // windows' manager join it here.
    std::unique_ptr<GlobalPushToTalkShortcutMonitor> m_shortcutMonitor;
};

} // namespace kolvi
