#pragma once

#include "platform/x11/KeyEventSource.h"

#include <QMetaObject>
#include <QSet>

#include <memory>

namespace kolvi {

class XInputRawKeys;

// Watches a few keys session-wide through the key events every listener of the program shares
// (XInputRawKeys): it reports modifier changes and presses of the watched keys made while a
// modifier is held; no other key is ever reported or kept. Listeners start and stop on their own;
// the shared connection stays open while any of them runs.
class XInputKeyListener final : public KeyEventSource {
    Q_OBJECT
public:
    explicit XInputKeyListener(QSet<quint32> watchedKeysyms, QObject* parent = nullptr);
    ~XInputKeyListener() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_keys != nullptr; }

    // 0 while stopped.
    quint64 currentFlags() const;
    // The shared raw key events this listener reads while it runs, else null.
    const XInputRawKeys* rawKeys() const { return m_keys.get(); }

private:
    void handleKey(int sourceDevice, quint32 keyCode, bool isPress);

    QSet<quint32> m_watchedKeysyms;
    std::shared_ptr<XInputRawKeys> m_keys;
    QMetaObject::Connection m_flagsConnection;
    QMetaObject::Connection m_keysConnection;
    QMetaObject::Connection m_unwatchedConnection;
    // XInputRawKeys::deviceKey() of the watched keys held, to tell auto-repeat from a new press.
    QSet<quint64> m_heldKeys;
};

} // namespace kolvi
