#pragma once

#include "platform/x11/InputEventPoster.h"

#include <memory>

namespace kolvi {

class X11Connection;

// Pointer, wheel and key events through the XTest extension on a connection of its own, opened on
// first use. Without a display or XTest every call fails.
class XTestInputPoster : public InputEventPoster {
public:
    // A wheel turn is posted click by click; beyond this many clicks per call the rest is dropped,
    // so a runaway amount can't flood the display.
    static constexpr int maxWheelClicks = 100;

    XTestInputPoster();
    ~XTestInputPoster() override;

    bool movePointer(QPoint point) override;
    bool pressButton(Button button, bool down, QPoint point) override;
    bool scroll(QPoint point, int vertical, int horizontal) override;
    bool pressKey(unsigned long keysym, unsigned long long modifiers, bool down) override;

private:
    bool ensureConnection();
    bool motion(QPoint point);
    bool clicks(unsigned int button, int count);
    bool flush(bool posted);

    std::unique_ptr<X11Connection> m_connection;
};

} // namespace kolvi
