#include "companion/CompanionManager.h"

#include "agent/YorbAgentManager.h"
#include "app/shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "platform/AppSettings.h"

namespace kolvi {

CompanionManager::CompanionManager(AuthManager& authManager,
                                   std::unique_ptr<GlobalPushToTalkShortcutMonitor> shortcutMonitor, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_isDockIconEnabled(AppSettings::boolValue(dockIconEnabledKey, false))
    , m_shortcutMonitor(shortcutMonitor ? std::move(shortcutMonitor) : std::make_unique<GlobalPushToTalkShortcutMonitor>())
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
    applyShortcutMonitorState();
    emit isRunningChanged();
}

void CompanionManager::stop()
{
    if (!m_isRunning)
        return;
    m_isRunning = false;
    m_shortcutMonitor->stopMonitoring();
    emit isRunningChanged();
}

void CompanionManager::applyShortcutMonitorState()
{
    if (m_isRunning && m_hasAccessibilityPermission)
        m_shortcutMonitor->startMonitoring();
    else
        m_shortcutMonitor->stopMonitoring();
}

bool CompanionManager::allPermissionsGranted() const
{
    return m_hasAccessibilityPermission && m_hasScreenRecordingPermission && m_hasMicrophonePermission
        && m_hasScreenContentPermission;
}

void CompanionManager::setPermissions(bool accessibility, bool screenRecording, bool microphone, bool screenContent)
{
    m_hasAccessibilityPermission = accessibility;
    m_hasScreenRecordingPermission = screenRecording;
    m_hasMicrophonePermission = microphone;
    m_hasScreenContentPermission = screenContent;
    if (m_isRunning)
        applyShortcutMonitorState();
    emit permissionsChanged();
}

YorbAgentManager& CompanionManager::yorbAgentManager()
{
    if (!m_agentManager)
        m_agentManager = new YorbAgentManager(m_authManager, this);
    return *m_agentManager;
}

} // namespace kolvi
