#pragma once

#include <QPoint>

namespace kolvi {

// Posts synthetic pointer and key events to the display, as if from the real devices. Points are
// root-window positions (Qt's global coordinates, origin at the top left, y down). Each call
// answers whether its events could be made and posted; an event that can't be is never half sent.
class InputEventPoster {
public:
    enum class Button { left, right };

    virtual ~InputEventPoster() = default;

    virtual bool movePointer(QPoint point) = 0;
    // Moves the pointer to point, then presses or releases the button there.
    virtual bool pressButton(Button button, bool down, QPoint point) = 0;
    // Moves the pointer to point and turns the wheels by whole clicks: vertical > 0 scrolls up,
    // horizontal > 0 scrolls left.
    virtual bool scroll(QPoint point, int vertical, int horizontal) = 0;
    // Key down with the modifiers (KeyModifierFlags) pressed first, or key up with the modifiers
    // let go after it.
    virtual bool pressKey(unsigned long keysym, unsigned long long modifiers, bool down) = 0;
};

} // namespace kolvi
