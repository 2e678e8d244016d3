#pragma once

#include <QString>

namespace kolvi {

// A failed capture: the capture's own errors carry the domain "CompanionScreenCapture" and a
// negative code; a failed grab of the window system carries a domain of its own.
struct ScreenCaptureError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    static inline const QString captureDomain = QStringLiteral("CompanionScreenCapture");
    static inline const QString grabDomain = QStringLiteral("X11ScreenGrab");

    static ScreenCaptureError noDisplay();
    static ScreenCaptureError noScreenCaptured();
    static ScreenCaptureError noDisplayForRegion();
    static ScreenCaptureError regionEmpty();
    static ScreenCaptureError regionEncodingFailed();
    static ScreenCaptureError grabFailed(const QString& screenName);

    bool operator==(const ScreenCaptureError&) const = default;
};

} // namespace kolvi
