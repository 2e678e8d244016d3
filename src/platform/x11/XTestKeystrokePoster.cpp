/*
 * Types one whole keystroke, press and release, once the modifiers the user holds would no longer
 * alter it. postKeystroke() opens the connection, stores the request and tries it at once;
 * tryPending() then leaves it for the next poll, sends it or drops it. The timer is needed only
 * while m_pending is set, and the other methods rely on the connection already being open.
 */
#include "platform/x11/XTestKeystrokePoster.h"

#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <vector>

namespace kolvi {

namespace {

constexpr std::array<quint64, 4> postableModifiers{KeyModifierFlags::control, KeyModifierFlags::shift,
                                                   KeyModifierFlags::option, KeyModifierFlags::super};

} // namespace

struct XTestKeystrokePoster::Pending {
    // The keystroke as asked for, and the monotonic clock's reading at that moment, from which
    // maxWait is counted.
    unsigned long keysym = 0;
    quint64 modifiers = 0;
    std::chrono::milliseconds since{0};
};

XTestKeystrokePoster::XTestKeystrokePoster(Clock& clock, Console::Sink console, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_console(std::move(console))
{
}

XTestKeystrokePoster::~XTestKeystrokePoster() = default;

bool XTestKeystrokePoster::ensureConnection()
{
    if (!m_connection)
        m_connection = X11Connection::openWithXTest();
    return m_connection != nullptr;
}

void XTestKeystrokePoster::postKeystroke(unsigned long keysym, unsigned long long modifiers)
{
    if (!ensureConnection())
        return; // no display or no XTest: lost, as an undelivered synthetic event is
    // A newer keystroke replaces one still waiting.
    m_pending = std::make_unique<Pending>(Pending{keysym, modifiers, m_clock.monotonic()});
    m_poll.cancel();
    // With no modifier in the way the keystroke goes out here, and no timer is started.
    tryPending();
    if (m_pending)
        m_poll = m_clock.repeat(pollInterval, this, [this] { tryPending(); });
}

quint64 XTestKeystrokePoster::heldModifierFlags() const
{
    char keys[32] = {};
    XQueryKeymap(m_connection->display(), keys);
    const X11ModifierMap modifierMap(m_connection->display());
    quint64 flags = 0;
    for (int code = 0; code < 256; ++code) {
        // One bit per key code: code 37 is bit 5 of byte 4. These are keys physically down, so a
        // Caps Lock that is on but released doesn't count.
        if (keys[code / 8] & (1 << (code % 8)))
            flags |= modifierMap.flagForKeyCode(quint32(code));
    }
    return flags;
}

void XTestKeystrokePoster::tryPending()
{
    if (!m_pending)
        return;
    // Only modifiers beyond those asked for block: for a Control keystroke, a held Control is
    // fine, but Control with Alt leaves the Alt bit over.
    const bool blocked = (heldModifierFlags() & ~m_pending->modifiers) != 0;
    // The time limit matters only while blocked; if the modifiers are up at a late check, the
    // keystroke is still sent.
    if (blocked && m_clock.monotonic() - m_pending->since < maxWait)
        return;
    if (blocked)
        m_console(QStringLiteral("⌨️ Synthetic keystroke dropped: modifiers still held after %1 ms")
                      .arg(maxWait.count()));
    else
        send(*m_pending);
    // Cleared only after send(), which reads the keystroke by reference.
    m_pending.reset();
    m_poll.cancel();
}

void XTestKeystrokePoster::send(const Pending& keystroke)
{
    Display* display = m_connection->display();
    const X11ModifierMap modifierMap(display);
    const KeyCode key = XKeysymToKeycode(display, keystroke.keysym);
    // No key carries this symbol: nothing is posted, and the caller still clears the request
    // instead of retrying.
    if (key == 0)
        return;
    std::vector<KeyCode> pressed;
    for (quint64 flag : postableModifiers) {
        const quint32 code = modifierMap.keyCodeFor(flag);
        if ((keystroke.modifiers & flag) && code != 0)
            pressed.push_back(KeyCode(code));
    }
    for (KeyCode code : pressed)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    // Nothing here waits for a reply, so without the flush the events could sit in Xlib's buffer.
    XFlush(display);
}

} // namespace kolvi
