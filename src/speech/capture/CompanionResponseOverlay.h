#pragma once

#include "speech/capture/CompanionScreenCapture.h"
#include "speech/capture/ScreenSource.h"

#include <QCoroTask>
#include <QList>

namespace kolvi {

// Screenshots for the language model. Call and await on the main thread; the grabs, scaling and
// JPEG encoding run on worker threads, one per display. Neither call keeps state or has a time limit of
// its own: callers that can't wait race it against a timer.

// Every display as a labelled JPEG, the one under the pointer first. With atPointSize the image
// has the display's size in points; otherwise its longer side is exactly maxDimension.
QCoro::Task<Result<QList<CompanionScreenCapture>>> captureAllScreens(bool atPointSize, int maxDimension);
QCoro::Task<Result<QList<CompanionScreenCapture>>> captureAllScreens(bool atPointSize, int maxDimension,
                                                                     ScreenSource& source);
// Only the display under the pointer (else the first one), the same record captureAllScreens gives
// first: the others are neither grabbed nor encoded.
QCoro::Task<Result<QList<CompanionScreenCapture>>> captureCursorScreen(bool atPointSize, int maxDimension);
QCoro::Task<Result<QList<CompanionScreenCapture>>> captureCursorScreen(bool atPointSize, int maxDimension,
                                                                       ScreenSource& source);

// The JPEG of region (global coordinates) at the full resolution of the display holding its
// centre, clipped to that display.
QCoro::Task<Result<QByteArray>> captureRegion(QRectF region);
QCoro::Task<Result<QByteArray>> captureRegion(QRectF region, ScreenSource& source);

} // namespace kolvi
