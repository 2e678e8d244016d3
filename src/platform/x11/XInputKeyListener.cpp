/*
 * Turns the raw key events shared by the program into keyDown signals for a chosen set of keysyms.
 * start() takes a share of that source and hooks up three signals, and stop() undoes both.
 * handleKey() is called through one of those connections, so it runs only between the two and uses
 * m_keys unchecked. Modifier changes are passed straight on.
 */
#include "platform/x11/XInputKeyListener.h"

#include "platform/x11/XInputRawKeys.h"

namespace kolvi {

XInputKeyListener::XInputKeyListener(QSet<quint32> watchedKeysyms, QObject* parent)
    : KeyEventSource(parent)
    , m_watchedKeysyms(std::move(watchedKeysyms))
{
}

XInputKeyListener::~XInputKeyListener()
{
    stop();
}

bool XInputKeyListener::start()
{
    if (m_keys)
        return true;
    std::shared_ptr<XInputRawKeys> keys = XInputRawKeys::shared();
    if (!keys)
        return false;
    m_flagsConnection = connect(keys.get(), &XInputRawKeys::flagsChanged, this, &KeyEventSource::flagsChanged);
    m_keysConnection = connect(keys.get(), &XInputRawKeys::keyChanged, this, &XInputKeyListener::handleKey);
    m_unwatchedConnection =
        connect(keys.get(), &XInputRawKeys::otherKeysUnwatched, this, [this] { m_heldKeys.clear(); });
    m_heldKeys.clear();
    m_keys = std::move(keys);
    return true;
}

void XInputKeyListener::stop()
{
    disconnect(m_flagsConnection);
    disconnect(m_keysConnection);
    disconnect(m_unwatchedConnection);
    m_keys.reset();
    m_heldKeys.clear();
}

quint64 XInputKeyListener::currentFlags() const
{
    return m_keys ? m_keys->currentFlags() : 0;
}

void XInputKeyListener::handleKey(int sourceDevice, quint32 keyCode, bool isPress)
{
    const bool watchesEveryKey = m_watchedKeysyms.contains(KeyEventSource::everyKey);
    // When every key is watched no symbol is looked up: the signal carries keysym 0 and only the
    // key code tells keys apart.
    const quint32 keysym = watchesEveryKey ? 0 : m_keys->keysymOf(keyCode);
    if (!watchesEveryKey && !m_watchedKeysyms.contains(keysym))
        return;
    const quint64 key = XInputRawKeys::deviceKey(sourceDevice, keyCode);
    // A key found down when a modifier went down is the same key as the device's next event of it.
    const bool wasHeldOnSomeDevice = m_heldKeys.remove(XInputRawKeys::deviceKey(XInputRawKeys::unknownDevice, keyCode));
    if (!isPress) {
        m_heldKeys.remove(key);
        return;
    }
    // Key 38 found down is kept as 38; when device 11 then presses it, that entry goes, 11 * 256 +
    // 38 = 2854 replaces it, and the press counts as a repeat.
    const bool wasHeld = wasHeldOnSomeDevice || m_heldKeys.contains(key);
    m_heldKeys.insert(key);
    emit keyDown(keysym, keyCode, m_keys->currentFlags(), wasHeld);
}

} // namespace kolvi
