/*
 * Grabs one key combination for the whole session and emits hotKeyPressed() once for each time it
 * is pressed. registerHotKey() opens the connection, translates keysym and modifiers and places
 * the grabs; events then arrive through the connection's callback in handleEvent(). A nonzero
 * m_keyCode is what marks a grab as standing, and ungrabAll() relies on it and the two masks being
 * those used for grabbing.
 */
#include "platform/x11/XGrabHotKey.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>

namespace kolvi {

namespace {

constexpr int noDisplayStatus = -1;

// A grab matches the modifier state exactly, so each lock state needs its own. With Num Lock on
// mask 0x10 the variants are 0, 0x2, 0x10 and 0x12.
std::array<unsigned int, 4> lockVariants(unsigned int numLockMask)
{
    return {0u, unsigned(LockMask), numLockMask, unsigned(LockMask) | numLockMask};
}

} // namespace

XGrabHotKey::XGrabHotKey(QObject* parent) : HotKeySource(parent)
{
}

XGrabHotKey::~XGrabHotKey()
{
    unregisterHotKey();
}

HotKeySource::Registration XGrabHotKey::registerHotKey(quint32 keysym, quint64 modifiers)
{
    if (isRegistered())
        return {};
    if (!m_connection) {
        // Each connection's callback remembers its generation. Registering makes it 1,
        // unregistering raises it to 2, so late events from the old connection are dropped even
        // once a new one exists.
        auto connection = std::make_unique<X11Connection>([this, generation = ++m_generation](XEvent& event) {
            if (generation == m_generation && m_connection)
                handleEvent(event);
        });
        if (!connection->isOpen())
            return {noDisplayStatus, noDisplayStatus};
        m_connection = std::move(connection);
    }
    Display* display = m_connection->display();
    const KeyCode keyCode = XKeysymToKeycode(display, keysym);
    // No key on the current layout produces this keysym; the connection is kept for the next
    // attempt.
    if (keyCode == 0)
        return {BadValue, 0};
    const X11ModifierMap modifierMap(display);
    m_keyCode = keyCode;
    m_modifierMask = modifierMap.xMaskFor(modifiers);
    m_numLockMask = modifierMap.numLockMask();
    const Window root = m_connection->rootWindow();
    const int status = m_connection->trapErrors([&] {
        for (unsigned int variant : lockVariants(m_numLockMask))
            XGrabKey(display, keyCode, m_modifierMask | variant, root, False, GrabModeAsync, GrabModeAsync);
        // Held keys then repeat as presses without releases, so a held chord counts once.
        XkbSetDetectableAutoRepeat(display, True, nullptr);
    });
    // Some variants may have been granted before another was refused, so all are given back.
    if (status != 0) {
        ungrabAll();
        m_keyCode = 0;
    }
    return {status, 0};
}

void XGrabHotKey::unregisterHotKey()
{
    if (!isRegistered())
        return;
    // Must come before m_keyCode is cleared, as it names the key to release.
    ungrabAll();
    m_keyCode = 0;
    m_isDown = false;
    ++m_generation;
    // A slot of hotKeyPressed() may call this from within the connection's own callback, so the
    // connection can't be deleted on the spot.
    m_connection.release()->deleteLater();
}

void XGrabHotKey::ungrabAll()
{
    Display* display = m_connection->display();
    const Window root = m_connection->rootWindow();
    m_connection->trapErrors([&] {
        for (unsigned int variant : lockVariants(m_numLockMask))
            XUngrabKey(display, int(m_keyCode), m_modifierMask | variant, root);
    });
}

void XGrabHotKey::handleEvent(XEvent& event)
{
    if ((event.type != KeyPress && event.type != KeyRelease) || event.xkey.keycode != m_keyCode)
        return;
    if (event.type == KeyRelease) {
        m_isDown = false;
        return;
    }
    if (m_isDown)
        return;
    m_isDown = true;
    emit hotKeyPressed();
}

} // namespace kolvi
