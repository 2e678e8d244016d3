#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

namespace kolvi {

// The older kind of tray, into which icons are embedded as X windows: the desktop's tray owns the
// selection _NET_SYSTEM_TRAY_S<screen> and tells every client (a MANAGER message to the root
// window) when it takes it. Followed on Qt's own connection, so it is heard however late the tray
// comes.
class X11SystemTray : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Off X11 there is never such a tray.
    explicit X11SystemTray(QObject* parent = nullptr);
    ~X11SystemTray() override;

    // Asks the X server: one trip.
    bool isPresent() const;

signals:
    void appeared();

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
};

} // namespace kolvi
