/*
 * Follows how the presence of a tray host is worked out on a bus where the test decides who is
 * there. The fixture starts a private bus daemon and passes on its address; the code under test
 * and the fake watcher each connect to it under a name of their own, so everything between them
 * goes through the bus. Presence goes from unknown to absent while no watcher exists, and to
 * present only when the watcher announces a host, not when it merely appears.
 */
#include "platform/dbus/TrayHostWatcher.h"

#include "support/TestDesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// Also used as the interface name of the signal the fake sends, since the two are spelled alike.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// A desktop's StatusNotifierWatcher on a connection of its own, which says whether its tray has
// registered as the host and announces it when it does.
class FakeWatcher : public QDBusVirtualObject {
public:
    // The object is registered here, before appear() claims the service name, so whoever reacts to
    // the name finds an object that answers.
    explicit FakeWatcher(const QString& address)
        : m_connection(QDBusConnection::connectToBus(address, QStringLiteral("fake-watcher")))
    {
        m_connection.registerVirtualObject(watcherPath, this);
    }
    ~FakeWatcher() override
    {
        m_connection.unregisterObject(watcherPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-watcher"));
    }

    bool appear() { return m_connection.registerService(watcherService); }
    // The flag is set before the signal goes out, so a question asked in response to the signal is
    // already answered with true.
    void registerHost()
    {
        m_hostRegistered = true;
        m_connection.send(
            QDBusMessage::createSignal(watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered")));
    }
    int questions() const { return m_questions; }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.kde.StatusNotifierWatcher\"/>");
    }
    // Get carries the interface and then the property name, hence argument 1; value() yields an
    // empty variant if it is missing. Returning false leaves other messages unhandled, and they
    // aren't counted as questions.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Get")
            || message.arguments().value(1).toString() != QLatin1String("IsStatusNotifierHostRegistered"))
            return false;
        ++m_questions;
        // The reply to Get is itself of the D-Bus variant type, so the bool is wrapped in a
        // QDBusVariant and not sent bare.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_hostRegistered))));
        return true;
    }

private:
    QDBusConnection m_connection;
    bool m_hostRegistered = false;
    int m_questions = 0;
};

// A session bus of the test's own, where the watcher comes only when the test says so.
class TrayHostWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The daemon stays in the foreground so that QProcess can end it, and prints its address
        // to descriptor 1, the standard output read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(10'000));
        // Also stops waiting when the daemon exits early; the address is then empty and the check
        // below fails at once, not after ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
                                    10'000));
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        // Qt keeps connections by name, so one left open would be handed to the next test that
        // asks for "program", still tied to a bus that is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    QString address;

private:
    QProcess m_daemon;
};

TEST_F(TrayHostWatcherTest, AWatcherComingWithoutItsTrayCountsOnlyOnceTheTrayRegistersAsTheHost)
{
    TrayHostWatcher host(QDBusConnection::connectToBus(address, QStringLiteral("program")));
    // The answer comes over the bus later, so right after construction nothing is known yet.
    EXPECT_EQ(host.presence(), TrayHostWatcher::Presence::unknown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.presence() != TrayHostWatcher::Presence::unknown; }, 10'000));
    EXPECT_EQ(host.presence(), TrayHostWatcher::Presence::absent);

    FakeWatcher watcher(address);
    ASSERT_TRUE(watcher.appear());
    // Asked again as the watcher comes: no host yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.questions() == 1; }, 10'000));
    // Either unknown or absent will do here, as the reply to the question may still be on its way.
    EXPECT_NE(host.presence(), TrayHostWatcher::Presence::present);

    watcher.registerHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.presence() == TrayHostWatcher::Presence::present; }, 10'000));
}

} // namespace
