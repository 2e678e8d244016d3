#include "speech/capture/ScreenCaptureError.h"

namespace kolvi {

namespace {
ScreenCaptureError own(int code, const char* description)
{
    return {ScreenCaptureError::captureDomain, code, QString::fromUtf8(description)};
}
} // namespace

ScreenCaptureError ScreenCaptureError::noDisplay() { return own(-1, "No display available for capture"); }
ScreenCaptureError ScreenCaptureError::noScreenCaptured() { return own(-2, "Failed to capture any screen"); }
ScreenCaptureError ScreenCaptureError::noDisplayForRegion() { return own(-3, "No display available for region capture"); }
ScreenCaptureError ScreenCaptureError::regionEmpty() { return own(-4, "Region is empty or off-screen"); }
ScreenCaptureError ScreenCaptureError::regionEncodingFailed() { return own(-5, "Failed to encode region JPEG"); }

ScreenCaptureError ScreenCaptureError::grabFailed(const QString& screenName)
{
    return {grabDomain, 1, QStringLiteral("Couldn't grab the screen ") + screenName};
}

} // namespace kolvi
