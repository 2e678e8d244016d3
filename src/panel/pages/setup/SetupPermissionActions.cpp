/*
 * Turns a press of a permission button into a request to the desktop, an opened settings pane or a
 * hint signal. For accessibility and screen capture a flag set by the first unmet press picks
 * between asking and opening settings; the microphone goes by its reported status instead. The
 * flags are not cleared here, so they last as long as the object.
 */
#include "panel/pages/setup/SetupPermissionActions.h"

#include "core/Settings.h"
#include "panel/pages/setup/SystemPermissionDesktop.h"
#include "platform/OwnerLives.h"

#include <QCoreApplication>

namespace kolvi {

SetupPermissionActions& SetupPermissionActions::shared()
{
    // Goes with the application; its first presses count for the whole run.
    static auto* actions =
        new SetupPermissionActions(std::make_unique<SystemPermissionDesktop>(), Settings::shared(), qApp);
    return *actions;
}

SetupPermissionActions::SetupPermissionActions(std::unique_ptr<PermissionDesktop> desktop, Settings& settings,
                                               QObject* parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_settings(settings)
{
}

SetupPermissionActions::~SetupPermissionActions() = default;

void SetupPermissionActions::openSettings(PermissionDesktop::Pane pane, const QString& hintOtherwise)
{
    if (!m_desktop->openSettings(pane))
        emit hint(hintOtherwise);
}

void SetupPermissionActions::grantMicrophone()
{
    // Any status but notDetermined, a granted one included, leads to the settings.
    if (m_desktop->microphoneAuthorization() == AuthorizationStatus::notDetermined)
        m_desktop->requestMicrophoneAccess();
    else
        openSettings(PermissionDesktop::Pane::microphone, microphoneHint);
}

QCoro::Task<> SetupPermissionActions::grantAccessibility()
{
    // This object may go away during the wait; an empty result ends the coroutine before a member
    // is touched.
    const std::optional<bool> trusted = co_await ifOwnerLives(this, m_desktop->isAccessibilityTrusted());
    if (!trusted || *trusted)
        co_return;
    // Read after the wait: of two presses made during one check, the first to resume asks and the
    // other opens the settings.
    if (!m_didRequestAccessibilityPrompt) {
        m_didRequestAccessibilityPrompt = true;
        m_desktop->requestAccessibility();
        co_return;
    }
    openSettings(PermissionDesktop::Pane::accessibility, accessibilityHint);
}

void SetupPermissionActions::findApp()
{
    m_desktop->revealApp();
    openSettings(PermissionDesktop::Pane::accessibility, accessibilityHint);
}

void SetupPermissionActions::grantScreenRecording()
{
    if (m_desktop->canCaptureScreen()) {
        // Capture already works, so the press itself is stored as the confirmation.
        m_settings.setValue(Settings::screenRecordingConfirmed, true);
        return;
    }
    // No desktop of this kind asks the user to allow capture: the first press says why it can't be.
    if (!m_didRequestScreenRecordingAccess) {
        m_didRequestScreenRecordingAccess = true;
        emit hint(screenRecordingHint);
        return;
    }
    openSettings(PermissionDesktop::Pane::screenRecording, screenRecordingHint);
}

} // namespace kolvi
