#include "platform/dbus/TrayHostWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace kolvi {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

TrayHostWatcher::TrayHostWatcher(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    // Followed before the first look, so a watcher coming between the two is not missed.
    auto* serviceWatcher =
        new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatcher::askForHost);
    // A desktop may start the watcher before its tray registers as the host. Heard from any sender:
    // naming the watcher's service would have Qt look up its owner with a call the thread waits for.
    m_bus.connect(QString(), watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                  SLOT(hostRegistered()));
    askForHost();
}

void TrayHostWatcher::hostRegistered()
{
    setPresence(Presence::present);
}

void TrayHostWatcher::askForHost()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* answer = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError() && reply.value().variant().toBool())
            setPresence(Presence::present);
        else if (m_presence == Presence::unknown)
            setPresence(Presence::absent);
    });
}

void TrayHostWatcher::setPresence(Presence presence)
{
    if (presence == m_presence)
        return;
    m_presence = presence;
    emit presenceChanged(presence);
}

} // namespace kolvi
