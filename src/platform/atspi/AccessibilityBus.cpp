/*
 * Asks over the session bus whether the accessibility bus can be reached, watches its service come
 * and go, and switches its enabled flag. Nothing is remembered between calls: each one takes Qt's
 * session connection afresh, and the two that ask the bus something turn every failure into false.
 */
#include "platform/atspi/AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace kolvi {

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
constexpr int callTimeoutMs = 3000;

} // namespace

bool AccessibilityBus::isAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Blocks the calling thread for up to 3 s. An error, a timeout, or a reply whose address is
    // missing or empty counts as unavailable.
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetAddress")), QDBus::Block,
                 callTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toString().isEmpty();
}

void AccessibilityBus::followChanges(QObject* context, std::function<void()> onChange)
{
    // context is the watcher's parent as well as the receiver, so destroying it ends both the
    // watch and the connection.
    auto* watcher = new QDBusServiceWatcher(service, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForOwnerChange, context);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, context, std::move(onChange));
}

bool AccessibilityBus::setEnabled(bool enabled)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant, so the bool is wrapped; a bare bool would give the
    // call another signature.
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
         << QVariant::fromValue(QDBusVariant(enabled));
    return bus.call(call, QDBus::Block, callTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace kolvi
