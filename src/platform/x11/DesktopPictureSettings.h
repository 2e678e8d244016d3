#pragma once

#include <QString>

namespace kolvi {

// The desktop picture as the desktop's settings store names it, followed for as long as this lives.
// GUI thread only.
class DesktopPictureSettings {
public:
    virtual ~DesktopPictureSettings() = default;

    // The picture's local file; empty when the desktop names none or names one that is not a local
    // file.
    virtual QString picturePath() const = 0;
};

} // namespace kolvi
