#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>

namespace kolvi {

// Where the desktop picture comes from, for the wallpaper tint.
class WallpaperSource : public QObject {
    Q_OBJECT
public:
    // The desktop picture as read.
    struct Picture {
        // Null when there is none or it can't be read.
        QImage image;
        // Where the image lies on the desktop, in the toolkit's global coordinates; empty for a
        // picture file, which the desktop lays over its screens as it sees fit.
        QRect area;
    };
    using Reader = std::function<Picture()>;

    using QObject::QObject;

    // Asked on the main thread; the reader it gives runs on a worker thread and touches nothing of
    // this object.
    virtual Reader reader() const = 0;

signals:
    // The picture or the workspace changed: the picture may look different now.
    void changed();
};

} // namespace kolvi
