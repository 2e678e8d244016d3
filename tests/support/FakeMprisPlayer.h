#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

namespace kolvi::test {

// A media player's MPRIS interface on the session bus of the test desktop, on a connection of its
// own, as another program's would be. It records the calls it receives and answers with the state
// the test sets; while it hangs it never answers. Its name is unique to the instance, so tests that
// run at the same time on the one bus never meet each other's player, unless it is given the name
// of a player the program looks for, on a desktop of its own.
class FakeMprisPlayer : public QDBusVirtualObject {
    Q_OBJECT
public:
    FakeMprisPlayer();
    explicit FakeMprisPlayer(const QString& busName);
    ~FakeMprisPlayer() override;

    const QString& busName() const { return m_busName; }

    // Takes the player's name on the bus; false when that failed.
    bool appear();
    // Gives the name up, as a player that quits.
    void disappear();

    // "Interface.Member" of every call received, in order.
    QStringList calls;
    QStringList openedUris;
    QString playbackStatus = QStringLiteral("Playing");
    QVariantMap metadata;
    // Calls are received and recorded but never answered.
    bool hangs = false;
    // Every player method answers with this D-Bus error name (none: they succeed).
    QString failWith;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& message) const;

    QString m_busName;
    QString m_connectionName;
    QDBusConnection m_connection;
};

} // namespace kolvi::test
