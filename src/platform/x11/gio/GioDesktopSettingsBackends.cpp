/*
 * Hands out GIO-backed desktop settings through one exported C function, which returns a single
 * static backends object that makes a new settings object on each call.
 */
#include "platform/x11/gio/GioDesktopSettingsBackends.h"

#include "platform/x11/gio/GioDesktopPictureSettings.h"

namespace kolvi {

std::unique_ptr<DesktopPictureSettings> GioDesktopSettingsBackends::followDesktopPicture(std::function<void()> onChange)
{
    return std::make_unique<GioDesktopPictureSettings>(std::move(onChange));
}

} // namespace kolvi

extern "C" __attribute__((visibility("default"))) void* kolviDesktopSettingsBackends()
{
    static kolvi::GioDesktopSettingsBackends backends;
    // Cast to the base before it becomes void*, so the receiver must cast it back to exactly that
    // base pointer type.
    return static_cast<kolvi::DesktopSettingsBackends*>(&backends);
}
