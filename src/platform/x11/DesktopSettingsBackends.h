#pragma once

#include "platform/x11/DesktopPictureSettings.h"

#include <functional>
#include <memory>

namespace kolvi {

// What the program reads of the desktop's settings store. It lives in a library of its own, opened
// when first needed (DesktopSettingsLibrary), so that GLib's object system and I/O library cost
// nothing at start.
class DesktopSettingsBackends {
public:
    virtual ~DesktopSettingsBackends() = default;

    // The background settings (where their schema is installed); onChange is called on the GUI thread
    // whenever one of them changes, until the returned settings go. Made on the GUI thread.
    virtual std::unique_ptr<DesktopPictureSettings> followDesktopPicture(std::function<void()> onChange) = 0;
};

} // namespace kolvi
