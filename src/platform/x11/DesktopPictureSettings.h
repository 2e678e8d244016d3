#pragma once

#include <QString>
#include <QStringList>

namespace kolvi {

// What a desktop that shows no picture shows instead.
struct DesktopColours {
    // One colour, or the two its shading runs between, as the store names them ("#023c88"); none
    // while the desktop shows a picture.
    QStringList colours;
    // The way the shading runs from the first colour to the second.
    Qt::Orientation shading = Qt::Horizontal;

    bool operator==(const DesktopColours&) const = default;
};

// The desktop picture as the desktop's settings store names it, followed for as long as this lives.
// GUI thread only.
class DesktopPictureSettings {
public:
    virtual ~DesktopPictureSettings() = default;

    // The picture's local file; empty when the desktop names none, names one that is not a local
    // file, or shows no picture.
    virtual QString picturePath() const = 0;
    // The colours the desktop shows where it shows no picture.
    virtual DesktopColours plainColours() const = 0;
};

} // namespace kolvi
