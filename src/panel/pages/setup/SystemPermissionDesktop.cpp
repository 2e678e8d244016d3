#include "panel/pages/setup/SystemPermissionDesktop.h"

#include "platform/atspi/AccessibilityBus.h"
#include "speech/dictation/SystemDictationPermissions.h"
#include "ui/WindowPositionManager.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QtConcurrent>

namespace kolvi {

SystemPermissionDesktop::SystemPermissionDesktop()
    : m_microphone(std::make_shared<SystemDictationPermissions>(MediaLibrary::shared()))
{
}

SystemPermissionDesktop::~SystemPermissionDesktop() = default;

AuthorizationStatus SystemPermissionDesktop::microphoneAuthorization()
{
    return m_microphone->microphoneAuthorization();
}

void SystemPermissionDesktop::requestMicrophoneAccess()
{
    // The answer is not awaited: the permission read that follows sees it.
    QCoro::connect(m_microphone->requestMicrophoneAccess(), qApp, [keep = m_microphone](bool) {});
}

QCoro::Task<bool> SystemPermissionDesktop::isAccessibilityTrusted()
{
    // Made outside the co_await: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<bool> asking = QtConcurrent::run(&AccessibilityBus::isAvailable);
    co_return co_await asking;
}

void SystemPermissionDesktop::requestAccessibility()
{
    // Starts the bus where the desktop starts it on demand; its answer shows in the next read.
    (void)QtConcurrent::run([] { AccessibilityBus::setEnabled(true); });
}

bool SystemPermissionDesktop::canCaptureScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool SystemPermissionDesktop::openSettings(Pane pane)
{
    switch (pane) {
    case Pane::microphone:
        return WindowPositionManager::openMicrophoneSettings();
    case Pane::accessibility:
        return WindowPositionManager::openAccessibilitySettings();
    case Pane::screenRecording:
        return WindowPositionManager::openScreenRecordingSettings();
    }
    return false;
}

void SystemPermissionDesktop::revealApp()
{
    WindowPositionManager::revealAppInFinder();
}

} // namespace kolvi
