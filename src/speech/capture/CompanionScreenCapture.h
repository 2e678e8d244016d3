#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

namespace kolvi {

// One display's screenshot for the language model, with the geometry that turns pixel coordinates
// of the model's reply back into screen positions.
struct CompanionScreenCapture {
    QByteArray imageData; // JPEG
    QString label;
    bool isCursorScreen = false;
    int displayWidthInPoints = 0;
    int displayHeightInPoints = 0;
    QRectF displayFrame; // global coordinates (bottom-left origin, y up)
    int screenshotWidthInPixels = 0;
    int screenshotHeightInPixels = 0;
};

} // namespace kolvi
