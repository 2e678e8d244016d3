/*
 * Plays the desktop for the setup tests: answers come from public fields that a test may change
 * between calls, and requests are written to two lists instead of being carried out.
 */
#pragma once

#include "panel/pages/setup/PermissionDesktop.h"

#include <QList>
#include <QStringList>

namespace kolvi::test {

// A desktop whose answers the test sets; records what it was asked to do.
class FakePermissionDesktop : public PermissionDesktop {
public:
    AuthorizationStatus microphoneAuthorization() override { return microphone; }
    void requestMicrophoneAccess() override { asked.append(QStringLiteral("microphone")); }
    // Completes without suspending, so the answer is trusted as it stood at the call.
    QCoro::Task<bool> isAccessibilityTrusted() override { co_return trusted; }
    void requestAccessibility() override { asked.append(QStringLiteral("accessibility")); }
    bool canCaptureScreen() override { return canCapture; }
    bool openSettings(Pane pane) override
    {
        // Noted before the answer, so opened lists attempts, failed ones included.
        opened.append(pane);
        return hasSettings;
    }
    void revealApp() override { asked.append(QStringLiteral("reveal")); }

    AuthorizationStatus microphone = AuthorizationStatus::notDetermined;
    bool trusted = false;
    bool canCapture = true;
    bool hasSettings = true;
    QStringList asked;
    QList<Pane> opened;
};

} // namespace kolvi::test
