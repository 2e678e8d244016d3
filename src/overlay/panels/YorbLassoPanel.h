#pragma once

#include "ui/OwnWindow.h"

class QScreen;

namespace kolvi {

// The lasso's window: covers one whole screen above everything, takes the keyboard (so Escape
// reaches it) and the pointer's clicks. Without a compositor it is shaped to the trail it draws.
class YorbLassoPanel : public OwnWindow {
    Q_OBJECT
public:
    explicit YorbLassoPanel(bool composited, QWidget* parent = nullptr);

    // Covers screen, shows, raises and takes the keyboard.
    void showOnScreen(QScreen* screen);
    // Limits what shows of the window to region (ignored where a compositor runs).
    void applyShape(const QRegion& region);
    bool isComposited() const { return m_composited; }

private:
    bool m_composited;
};

} // namespace kolvi
