/*
 * Stands in for a media player on the session bus by handling the messages to one object path
 * itself, without declared slots or properties. The object is registered on construction, but the
 * bus name is taken only by appear(), which a test must call before the player can be found by
 * name. An incoming call is first recorded, then answered from the public fields as they are at
 * that moment, so a test can change them between calls.
 */
#include "support/FakeMprisPlayer.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QUuid>

namespace kolvi::test {

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

FakeMprisPlayer::FakeMprisPlayer()
    : FakeMprisPlayer(QStringLiteral("org.mpris.MediaPlayer2.kolvitest") + QUuid::createUuid().toString(QUuid::Id128))
{
}

FakeMprisPlayer::FakeMprisPlayer(const QString& busName)
    : m_busName(busName)
    , m_connectionName(QStringLiteral("fake-mpris-") + m_busName)
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    m_connection.registerVirtualObject(objectPath, this);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    // The name goes first, so nobody can still find the player by name after its object is gone;
    // the connection they both live on is closed last.
    disappear();
    m_connection.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeMprisPlayer::appear()
{
    return m_connection.isConnected() && m_connection.registerService(m_busName);
}

void FakeMprisPlayer::disappear()
{
    if (m_connection.isConnected())
        m_connection.unregisterService(m_busName);
}

QString FakeMprisPlayer::introspect(const QString&) const
{
    return QStringLiteral(
        "<interface name=\"org.mpris.MediaPlayer2\"/><interface name=\"org.mpris.MediaPlayer2.Player\"/>");
}

bool FakeMprisPlayer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Recorded before the check for hanging, so a test can see that a call arrived even though it
    // gets no answer.
    calls << message.interface() + QLatin1Char('.') + message.member();
    if (message.member() == QLatin1String("OpenUri"))
        openedUris << message.arguments().value(0).toString();
    if (hangs)
        return true; // the caller waits for an answer that never comes
    connection.send(answer(message));
    return true;
}

QDBusMessage FakeMprisPlayer::answer(const QDBusMessage& message) const
{
    // Calls outside the properties interface succeed with an empty reply whatever their member is.
    // failWith applies to them alone, so the playback status and metadata stay readable while
    // commands fail.
    if (message.interface() != propertiesInterface) {
        if (!failWith.isEmpty())
            return message.createErrorReply(failWith, QStringLiteral("The player said no."));
        return message.createReply();
    }
    // Get takes an interface name and then a property name; the name at index 1 picks the answer
    // and the interface isn't compared. A missing argument gives an empty name, which ends in the
    // InvalidArgs reply.
    const QString property = message.arguments().value(1).toString();
    if (message.member() != QLatin1String("Get"))
        return message.createErrorReply(QDBusError::NotSupported, QStringLiteral("Only Get is supported."));
    if (property == QLatin1String("PlaybackStatus"))
        return message.createReply(QVariant::fromValue(QDBusVariant(playbackStatus)));
    // Get must return a D-Bus variant, so the map is wrapped in a QDBusVariant; sent bare it would
    // have another signature.
    if (property == QLatin1String("Metadata"))
        return message.createReply(QVariant::fromValue(QDBusVariant(QVariant(metadata))));
    return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property."));
}

} // namespace kolvi::test
