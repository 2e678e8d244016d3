#pragma once

#include "platform/x11/DesktopPictureSettings.h"

#include <functional>

struct _GSettings;

namespace kolvi {

// The desktop picture in the settings store, through GIO's settings.
class GioDesktopPictureSettings : public DesktopPictureSettings {
public:
    explicit GioDesktopPictureSettings(std::function<void()> onChange);
    ~GioDesktopPictureSettings() override;
    GioDesktopPictureSettings(const GioDesktopPictureSettings&) = delete;
    GioDesktopPictureSettings& operator=(const GioDesktopPictureSettings&) = delete;

    QString picturePath() const override;
    DesktopColours plainColours() const override;

private:
    // Whether the desktop shows its picture rather than its colours alone.
    bool showsPicture() const;
    static void notify(_GSettings*, const char* key, GioDesktopPictureSettings* self);

    std::function<void()> m_onChange;
    _GSettings* m_background = nullptr;
    _GSettings* m_interface = nullptr;
};

} // namespace kolvi
