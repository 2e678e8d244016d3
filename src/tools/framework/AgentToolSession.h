#pragma once

#include <QRectF>
#include <QString>

#include <optional>

namespace kolvi {

// What the tools of a run share between calls: the bearer token of the current turn and the scale
// of the last screenshot. The executor owns it; every tool call that suspends holds a reference, so
// it outlives a call in flight.
struct AgentToolSession {
    std::optional<QString> authorizationToken;
    // Display points per screenshot pixel of the last screenshot.
    double lastScreenshotScaleX = 1.0;
    double lastScreenshotScaleY = 1.0;
    // The display the last screenshot showed, in global coordinates; pointer actions are measured
    // from its top-left corner (from the primary screen's before the first screenshot).
    std::optional<QRectF> lastScreenshotDisplayFrame;
};

} // namespace kolvi
