#pragma once

#include "platform/x11/DesktopSettingsBackends.h"

namespace kolvi {

// The desktop settings backends over GIO's settings: what the desktop settings library gives the
// program.
class GioDesktopSettingsBackends : public DesktopSettingsBackends {
public:
    std::unique_ptr<DesktopPictureSettings> followDesktopPicture(std::function<void()> onChange) override;
};

} // namespace kolvi
