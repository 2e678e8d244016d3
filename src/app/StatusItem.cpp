#include "app/StatusItem.h"

#include "platform/dbus/TrayHostWatcher.h"
#include "platform/x11/X11SystemTray.h"

#include <QCursor>
#include <QDBusConnection>
#include <QIcon>

namespace kolvi {

StatusItem::StatusItem(QObject* parent) : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    // Where a tray item has a menu, it offers what the panel offers at its foot.
    m_menu->addAction(QStringLiteral("Open Kolvi"), this, &StatusItem::openRequested);
    m_menu->addAction(QStringLiteral("Quit Kolvi"), this, &StatusItem::quitRequested);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_trayHost = new TrayHostWatcher(bus, this);
        connect(m_trayHost, &TrayHostWatcher::presenceChanged, this, &StatusItem::followTray);
        m_xTray = new X11SystemTray(this);
        connect(m_xTray, &X11SystemTray::appeared, this, &StatusItem::followTray);
        return;
    }
    // Without a session bus only a tray of X windows can be there, and Qt follows that one itself.
    showIcon();
    setTray(QSystemTrayIcon::isSystemTrayAvailable() ? Tray::shown : Tray::missing);
}

StatusItem::~StatusItem() = default;

void StatusItem::followTray()
{
    if (m_icon)
        return;
    // In a tray of X windows Qt embeds the icon: asked now, it finds no host on the bus and keeps
    // to that tray.
    if (m_trayHost->presence() == TrayHostWatcher::Presence::present || m_xTray->isPresent()) {
        showIcon();
        setTray(Tray::shown);
    } else if (m_trayHost->presence() == TrayHostWatcher::Presence::absent) {
        setTray(Tray::missing);
    }
}

void StatusItem::showIcon()
{
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/icons/YorbMenuBarIcon.svg")));
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
        // A tray host that draws no menus of its own asks the item to show its menu, where the
        // pointer that clicked it is; a tray of X windows has already popped it.
        else if (reason == QSystemTrayIcon::Context && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    m_icon->show();
    // Given after the icon registers, which they would hold back: the tray reads them only at its
    // first look at the item, on a later turn of the event loop.
    m_icon->setToolTip(QStringLiteral("Kolvi"));
    m_icon->setContextMenu(m_menu.get());
}

void StatusItem::setTray(Tray tray)
{
    if (tray == m_tray)
        return;
    m_tray = tray;
    emit trayChanged(tray);
}

} // namespace kolvi
