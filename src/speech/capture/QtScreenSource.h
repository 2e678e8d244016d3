#pragma once

#include "platform/x11/XcbConnection.h"
#include "speech/capture/CaptureExclusions.h"
#include "speech/capture/ScreenSource.h"

namespace kolvi {

// The displays are the QScreens of the session, grabbed from the root window side by side on worker
// threads, each on an X connection of its own, with the pointer drawn in and the registered windows
// of the program left out. Nothing of the grab runs on the calling thread, which only awaits it.
// The pixels come through memory shared with the X server where it can attach ours.
class QtScreenSource : public ScreenSource {
public:
    explicit QtScreenSource(CaptureExclusions& exclusions,
                            XcbConnection::ImageTransfer transfer = XcbConnection::ImageTransfer::sharedMemory);

    static QtScreenSource& shared();

    QList<CaptureDisplay> displays() const override;
    QPointF pointerLocation() const override;
    QCoro::Task<Result<>> grab(QList<CaptureDisplay> displays, Grabbed onGrabbed) override;

private:
    CaptureExclusions& m_exclusions;
    XcbConnection::ImageTransfer m_transfer;
};

} // namespace kolvi
