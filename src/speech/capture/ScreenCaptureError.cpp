/*
 * Builds the errors of a capture: own() gives the five fixed failures their shared domain, while
 * grabFailed() sets the grab's domain itself.
 */
#include "speech/capture/ScreenCaptureError.h"

namespace kolvi {

namespace {
Error own(int code, const char* description)
{
    return Error::plain(ScreenCaptureError::captureDomain, code, QString::fromUtf8(description));
}
} // namespace

Error ScreenCaptureError::noDisplay()
{
    return own(-1, "No display available for capture");
}
Error ScreenCaptureError::noScreenCaptured()
{
    return own(-2, "Failed to capture any screen");
}
Error ScreenCaptureError::noDisplayForRegion()
{
    return own(-3, "No display available for region capture");
}
Error ScreenCaptureError::regionEmpty()
{
    return own(-4, "Region is empty or off-screen");
}
Error ScreenCaptureError::regionEncodingFailed()
{
    return own(-5, "Failed to encode region JPEG");
}

// The code is 1 whichever screen failed, so only the text tells them apart.
Error ScreenCaptureError::grabFailed(const QString& screenName)
{
    return Error::plain(grabDomain, 1, QStringLiteral("Couldn't grab the screen ") + screenName);
}

} // namespace kolvi
