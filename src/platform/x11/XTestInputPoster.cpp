/*
 * Feeds pointer, wheel and key events to the X server as if a device had made them. Each public
 * call makes sure of the connection, queues its fake events and hands the outcome to flush(),
 * which sends them. motion(), clicks() and flush() use the connection unchecked, so
 * ensureConnection() has to succeed first. A true result means the requests were queued and sent,
 * not that a window acted on them.
 */
#include "platform/x11/XTestInputPoster.h"

#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

namespace kolvi {

namespace {

// The core protocol carries root positions as 16-bit numbers.
int rootCoordinate(int value)
{
    // Clamping keeps a far-off point at the edge: 40000 becomes 32767, where plain narrowing to 16
    // bits would wrap it to -25536.
    return std::clamp(value, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max()));
}

struct ModifierKey {
    quint64 flag;
    // Looked up when the modifier map names no key for the flag.
    KeySym fallback;
};

constexpr std::array<ModifierKey, 4> modifierKeys{{{KeyModifierFlags::control, XK_Control_L},
                                                   {KeyModifierFlags::shift, XK_Shift_L},
                                                   {KeyModifierFlags::option, XK_Alt_L},
                                                   {KeyModifierFlags::super, XK_Super_L}}};

} // namespace

XTestInputPoster::XTestInputPoster() = default;
XTestInputPoster::~XTestInputPoster() = default;

bool XTestInputPoster::ensureConnection()
{
    // A failed opening leaves the pointer null, so the next call tries again.
    if (!m_connection)
        m_connection = X11Connection::openWithXTest();
    return m_connection != nullptr;
}

bool XTestInputPoster::flush(bool posted)
{
    // Flushed even after a failure, so nothing already queued lingers until the next call.
    const bool flushed = XFlush(m_connection->display()) != 0;
    return posted && flushed;
}

bool XTestInputPoster::motion(QPoint point)
{
    // Screen -1 means the one the pointer is on.
    return XTestFakeMotionEvent(m_connection->display(), -1, rootCoordinate(point.x()), rootCoordinate(point.y()),
                                CurrentTime)
        != 0;
}

bool XTestInputPoster::movePointer(QPoint point)
{
    if (!ensureConnection())
        return false;
    return flush(motion(point));
}

bool XTestInputPoster::pressButton(Button button, bool down, QPoint point)
{
    if (!ensureConnection())
        return false;
    const unsigned int number = button == Button::left ? Button1 : Button3;
    // The button is posted only if the motion was, so it can't go down at the pointer's old place.
    const bool posted = motion(point) && XTestFakeButtonEvent(m_connection->display(), number, down, CurrentTime) != 0;
    return flush(posted);
}

bool XTestInputPoster::clicks(unsigned int button, int count)
{
    Display* display = m_connection->display();
    for (int i = 0; i < count; ++i) {
        if (!XTestFakeButtonEvent(display, button, True, CurrentTime)
            || !XTestFakeButtonEvent(display, button, False, CurrentTime))
            return false;
    }
    return true;
}

bool XTestInputPoster::scroll(QPoint point, int vertical, int horizontal)
{
    if (!ensureConnection())
        return false;
    // Buttons 4 to 7 are the wheels: up, down, left, right.
    const auto count = [](int delta) { return std::min(std::abs(delta), maxWheelClicks); };
    // A delta of -3 gives three clicks of button 5. A delta of 0 gives no clicks, so the button
    // picked for it doesn't matter.
    const bool posted = motion(point) && clicks(vertical > 0 ? 4 : 5, count(vertical))
        && clicks(horizontal > 0 ? 6 : 7, count(horizontal));
    return flush(posted);
}

// Nothing is remembered between calls: a press leaves the key and its modifiers down until a call
// with down false and the same modifiers lets them go.
bool XTestInputPoster::pressKey(unsigned long keysym, unsigned long long modifiers, bool down)
{
    if (!ensureConnection())
        return false;
    Display* display = m_connection->display();
    const KeyCode key = XKeysymToKeycode(display, keysym);
    if (key == 0)
        return false;
    const X11ModifierMap modifierMap(display);
    std::vector<KeyCode> held;
    for (const ModifierKey& modifier : modifierKeys) {
        if (!(modifiers & modifier.flag))
            continue;
        KeyCode code = KeyCode(modifierMap.keyCodeFor(modifier.flag));
        if (code == 0)
            code = XKeysymToKeycode(display, modifier.fallback);
        // Every modifier is resolved before the first event is posted, so giving up here leaves no
        // key held down.
        if (code == 0)
            return false;
        held.push_back(code);
    }
    bool posted = true;
    if (down) {
        // Modifiers go down before the key so that it is read with them; the first failure stops
        // the rest.
        for (KeyCode code : held)
            posted = posted && XTestFakeKeyEvent(display, code, True, CurrentTime) != 0;
        posted = posted && XTestFakeKeyEvent(display, key, True, CurrentTime) != 0;
    } else {
        // Releases run in the opposite order, and each is attempted even after a failure (the call
        // stands left of &&), since a skipped one would leave a modifier stuck.
        posted = XTestFakeKeyEvent(display, key, False, CurrentTime) != 0;
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            posted = XTestFakeKeyEvent(display, *it, False, CurrentTime) != 0 && posted;
    }
    return flush(posted);
}

} // namespace kolvi
