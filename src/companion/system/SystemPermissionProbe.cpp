#include "companion/system/SystemPermissionProbe.h"

#include "platform/atspi/AccessibilityBus.h"
#include "platform/x11/XInputRawKeys.h"
#include "speech/dictation/SystemDictationPermissions.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QtConcurrent>

#include <atomic>

namespace kolvi {

namespace {

std::function<bool()> inputExtensionCheck()
{
    // A display keeps its extensions for the whole session: once found, it is not asked again.
    return [found = std::make_shared<std::atomic<bool>>(false)] {
        if (*found)
            return true;
        *found = XInputRawKeys::displaySupportsRawEvents();
        return found->load();
    };
}

std::function<bool()> microphoneCheck()
{
    return [microphone = std::make_shared<SystemDictationPermissions>()] {
        switch (microphone->microphoneAuthorization()) {
        case AuthorizationStatus::authorized:
            return true;
        case AuthorizationStatus::notDetermined:
            // Opening the default input once is the only way to learn whether it can be used.
            return microphone->tryDefaultInput();
        case AuthorizationStatus::denied:
        case AuthorizationStatus::restricted:
            return false;
        }
        return false;
    };
}

// Only an X11 session lets a program capture the whole screen; elsewhere (a Wayland session) it sees
// nothing of the other windows.
bool x11Session()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

SystemPermissionProbe::SystemPermissionProbe()
    : SystemPermissionProbe(
        Checks{&AccessibilityBus::isAvailable, inputExtensionCheck(), microphoneCheck(), &x11Session})
{
}

SystemPermissionProbe::SystemPermissionProbe(Checks checks)
    : m_checks(std::make_shared<const Checks>(std::move(checks)))
{
}

QCoro::Task<CompanionPermissions> SystemPermissionProbe::readPermissions()
{
    // Made outside the co_await: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<CompanionPermissions> reading = QtConcurrent::run([checks = m_checks] {
        const bool accessibility = checks->accessibilityBus() && checks->inputExtension();
        return CompanionPermissions{accessibility, checks->screenCapture(), checks->microphone()};
    });
    co_return co_await reading;
}

} // namespace kolvi
