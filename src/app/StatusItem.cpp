#include "app/StatusItem.h"

#include "platform/dbus/TrayHostWatcher.h"
#include "platform/x11/X11SystemTray.h"

#include <QCursor>
#include <QDBusConnection>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace kolvi {

namespace {

const QString iconFile = QStringLiteral(":/icons/YorbMenuBarIcon.svg");

// The sizes Qt hands a tray host on the bus for a vector icon.
constexpr std::array hostIconSides{22, 64};

// The icon in the pixels Qt's vector icon engine gives a tray host, drawn without loading that
// engine's plugin, which the start would wait for. Drawn on any thread.
QList<QImage> hostIconImages()
{
    QSvgRenderer renderer(iconFile);
    QList<QImage> images;
    for (const int side : hostIconSides) {
        QImage image(renderer.defaultSize().scaled(side, side, Qt::KeepAspectRatio),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        images.append(image);
    }
    return images;
}

QIcon iconOf(const QList<QImage>& images)
{
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace

StatusItem::StatusItem(QObject* parent) : QObject(parent)
{
    // Drawn while the bus connection is made and the tray host answers, which the icon waits for.
    connect(&m_hostIconDrawing, &QFutureWatcherBase::finished, this, &StatusItem::followTray);
    m_hostIconDrawing.setFuture(QtConcurrent::run(hostIconImages));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_trayHost = new TrayHostWatcher(bus, this);
        connect(m_trayHost, &TrayHostWatcher::presenceChanged, this, &StatusItem::followTray);
        return;
    }
    // Without a session bus only a tray of X windows can be there, and Qt follows that one itself.
    showIcon();
    setTray(QSystemTrayIcon::isSystemTrayAvailable() ? Tray::shown : Tray::missing);
}

StatusItem::~StatusItem() = default;

void StatusItem::followTray()
{
    if (m_icon || !m_trayHost)
        return;
    switch (m_trayHost->presence()) {
    case TrayHostWatcher::Presence::unknown:
        return;
    case TrayHostWatcher::Presence::present:
        // Once its icon is drawn too, which comes back here.
        if (!m_hostIconDrawing.isFinished())
            return;
        showIcon();
        setTray(Tray::shown);
        return;
    case TrayHostWatcher::Presence::absent:
        break;
    }
    // Followed only once the bus has no tray host: asking the X server costs the start two trips
    // the usual desktop never needs.
    if (!m_xTray) {
        m_xTray = new X11SystemTray(this);
        connect(m_xTray, &X11SystemTray::appeared, this, &StatusItem::followTray);
    }
    // In a tray of X windows Qt embeds the icon: asked now, it finds no host on the bus and keeps
    // to that tray.
    if (m_xTray->isPresent()) {
        showIcon();
        setTray(Tray::shown);
    } else {
        setTray(Tray::missing);
    }
}

void StatusItem::showIcon()
{
    // A tray of X windows draws the icon at a size of its own, which only the vector engine draws
    // sharp.
    const bool onTheBus = m_trayHost && m_trayHost->presence() == TrayHostWatcher::Presence::present;
    m_icon = std::make_unique<QSystemTrayIcon>(onTheBus ? iconOf(m_hostIconDrawing.result()) : QIcon(iconFile));
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
        // A tray host that draws no menus of its own asks the item to show its menu, where the
        // pointer that clicked it is; a tray of X windows has already popped it.
        else if (reason == QSystemTrayIcon::Context && !menu()->isVisible())
            menu()->popup(QCursor::pos());
    });
    m_icon->show();
    // Given after the icon registers, which they would hold back: the tray reads them only at its
    // first look at the item, on a later turn of the event loop.
    m_icon->setToolTip(QStringLiteral("Kolvi"));
    m_icon->setContextMenu(menu());
}

QMenu* StatusItem::menu()
{
    // The program's first widget, slow enough to make to be felt before the icon: made once the
    // icon is registered, or when someone asks for it before.
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        // Where a tray item has a menu, it offers what the panel offers at its foot.
        m_menu->addAction(QStringLiteral("Open Kolvi"), this, &StatusItem::openRequested);
        m_menu->addAction(QStringLiteral("Quit Kolvi"), this, &StatusItem::quitRequested);
    }
    return m_menu.get();
}

void StatusItem::setTray(Tray tray)
{
    if (tray == m_tray)
        return;
    m_tray = tray;
    emit trayChanged(tray);
}

} // namespace kolvi
