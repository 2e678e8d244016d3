#pragma once

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>

namespace kolvi::bench {

// The baseline a capture is measured against, the plainest way Qt allows: each screen grabbed,
// scaled so its longer side is longestSide and written as JPEG, one after another on this thread.
// Returns the size of the JPEGs.
inline qint64 minimalGrabScaleJpeg(int longestSide, int quality)
{
    qint64 bytes = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QImage image = screen->grabWindow(0).toImage();
        const QImage sized = image.scaled(image.size().scaled(longestSide, longestSide, Qt::KeepAspectRatio),
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        writer.write(sized);
        bytes += jpeg.size();
    }
    return bytes;
}

} // namespace kolvi::bench
