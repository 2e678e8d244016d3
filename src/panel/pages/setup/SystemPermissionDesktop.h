#pragma once

#include "panel/pages/setup/PermissionDesktop.h"

#include <memory>

namespace kolvi {

class SystemDictationPermissions;

// This desktop: the sound server's default input, the session's accessibility bus, an X11 display
// and the settings programs of the common desktops.
class SystemPermissionDesktop : public PermissionDesktop {
public:
    SystemPermissionDesktop();
    ~SystemPermissionDesktop() override;

    AuthorizationStatus microphoneAuthorization() override;
    void requestMicrophoneAccess() override;
    QCoro::Task<bool> isAccessibilityTrusted() override;
    void requestAccessibility() override;
    bool canCaptureScreen() override;
    bool openSettings(Pane pane) override;
    void revealApp() override;

private:
    std::shared_ptr<SystemDictationPermissions> m_microphone;
};

} // namespace kolvi
