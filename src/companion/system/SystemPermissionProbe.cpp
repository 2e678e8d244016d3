#include "companion/system/SystemPermissionProbe.h"

#include "platform/atspi/AccessibilityBus.h"
#include "platform/x11/XInputRawKeys.h"
#include "speech/dictation/SystemDictationPermissions.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QPointer>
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
    return [microphone = std::make_shared<SystemDictationPermissions>(MediaLibrary::shared())] {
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

void followDesktopChanges(QObject* context, const std::function<void()>& announce)
{
    AccessibilityBus::followChanges(context, announce);
    SystemDictationPermissions::followInputChanges(context, announce, MediaLibrary::shared());
}

bool allGranted(const CompanionPermissions& answers)
{
    return answers.accessibility && answers.screenRecording && answers.microphone;
}

} // namespace

SystemPermissionProbe::SystemPermissionProbe()
    : SystemPermissionProbe(
        Checks{&AccessibilityBus::isAvailable, inputExtensionCheck(), microphoneCheck(), &x11Session},
        &followDesktopChanges)
{
}

SystemPermissionProbe::SystemPermissionProbe(Checks checks, ChangeFeed followChanges)
    : m_checks(std::make_shared<const Checks>(std::move(checks)))
    , m_followChanges(std::move(followChanges))
{
}

QCoro::Task<CompanionPermissions> SystemPermissionProbe::readPermissions()
{
    if (m_heldAnswers)
        co_return *m_heldAnswers;
    const QPointer<SystemPermissionProbe> self(this);
    // A change before the feed was followed would go unannounced: that read's answers never hold.
    const bool mayHold = m_isFollowingChanges;
    const quint64 announcementsBefore = m_announcements;
    // Made outside the co_await: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<CompanionPermissions> reading = QtConcurrent::run([checks = m_checks] {
        const bool accessibility = checks->accessibilityBus() && checks->inputExtension();
        return CompanionPermissions{accessibility, checks->screenCapture(), checks->microphone()};
    });
    const CompanionPermissions answers = co_await reading;
    if (!self)
        co_return answers;
    if (!m_isFollowingChanges) {
        m_isFollowingChanges = true;
        m_followChanges(this, [this] { announced(); });
    }
    if (mayHold && m_announcements == announcementsBefore && allGranted(answers))
        m_heldAnswers = answers;
    co_return answers;
}

void SystemPermissionProbe::announced()
{
    ++m_announcements;
    m_heldAnswers.reset();
}

} // namespace kolvi
