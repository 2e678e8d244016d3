#pragma once

#include <QImage>
#include <QObject>

#include <functional>

namespace kolvi {

// Where the desktop picture comes from, for the wallpaper tint.
class WallpaperSource : public QObject {
    Q_OBJECT
public:
    // Reads the picture; a null image when there is none or it can't be read.
    using Reader = std::function<QImage()>;

    using QObject::QObject;

    // Asked on the main thread; the reader it gives runs on a worker thread and touches nothing of
    // this object.
    virtual Reader reader() const = 0;

signals:
    // The picture or the workspace changed: the picture may look different now.
    void changed();
};

} // namespace kolvi
