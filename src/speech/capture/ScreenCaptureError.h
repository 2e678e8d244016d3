#pragma once

#include "platform/Error.h"

namespace kolvi {

// The errors a capture ends with: the capture's own carry the domain "CompanionScreenCapture" and
// a negative code; a failed grab of the window system carries a domain of its own.
class ScreenCaptureError {
public:
    static inline const QString captureDomain = QStringLiteral("CompanionScreenCapture");
    static inline const QString grabDomain = QStringLiteral("X11ScreenGrab");

    static Error noDisplay();
    static Error noScreenCaptured();
    static Error noDisplayForRegion();
    static Error regionEmpty();
    static Error regionEncodingFailed();
    static Error grabFailed(const QString& screenName);
};

} // namespace kolvi
