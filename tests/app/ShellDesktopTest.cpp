#include "app/CompanionAppDelegate.h"
#include "app/MenuBarPanelManager.h"
#include "panel/YorbAuthView.h"
#include "ui/SubmitButton.h"
#include "app/core/AuthManager.h"
#include "app/core/RestAuthClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The tray items the test desktop's tray host knows.
QStringList registeredTrayItems()
{
    QDBusInterface watcher(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService);
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

bool waitForTrayHost()
{
    return QTest::qWaitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherService); },
                           10'000);
}

// Keeps the session in memory, so the test never touches the keyring.
class MemoryAuthStorage : public AuthLocalStorage {
public:
    QCoro::Task<std::optional<AuthError>> store(QString key, QByteArray value) override
    {
        m_values.insert(key, value);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QByteArray>> retrieve(QString key) override
    {
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QMap<QString, QByteArray> m_values;
};

TEST(ShellDesktop, TheProgramStartsInTheTrayAndASecondLaunchDefersToIt)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    ASSERT_TRUE(waitForTrayHost());
    const QStringList before = registeredTrayItems();

    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(KOLVI_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10'000));
    QByteArray output;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        output += program.readAllStandardOutput();
        return output.contains("Registered as login item");
    }, 20'000)) << output.toStdString();
    const QList<QByteArray> lines = output.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "🎯 Kolvi: Starting...");
    EXPECT_TRUE(lines[1].startsWith("🎯 Kolvi: Version ")) << lines[1].toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return registeredTrayItems().size() > before.size(); }, 10'000));

    QProcess second;
    second.start(QStringLiteral(KOLVI_PROGRAM), {});
    EXPECT_TRUE(second.waitForFinished(10'000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);

    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
}

TEST(ShellDesktop, ClickingTheTrayIconShowsTheSignInFormAndSigningInClosesIt)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    ASSERT_TRUE(waitForTrayHost());

    test::LoopbackHttpServer server;
    server.route("POST", QStringLiteral("/auth/v1/token"),
                 test::LoopbackHttpServer::Response::json(
                     200, R"({"access_token":"token-1","token_type":"bearer","expires_in":3600,"refresh_token":"refresh-1",)"
                          R"("user":{"id":"user-1","email":"me@example.com"}})"));
    MemoryAuthStorage storage;
    RestAuthClient client(server.baseUrl().toString(), QStringLiteral("anon-test-key"), storage, Clock::system());
    AuthManager auth(client, std::nullopt);
    QTemporaryDir autostart;
    CompanionAppEnvironment environment;
    environment.loginItem = LoginItem(autostart.path(), QStringLiteral("/usr/bin/kolvi"));
    CompanionAppDelegate delegate(auth, std::move(environment));
    delegate.applicationDidFinishLaunching();
    MenuBarPanelManager& manager = *delegate.menuBarPanelManager();
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());

    // The launch shows the panel; start from a closed one so the click is what opens it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isPanelVisible(); }, 5000));
    manager.hidePanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isPanelVisible(); }, 5000));

    // The tray host's click: Activate on our own tray item (registered from a connection of ours).
    const uint ourPid = uint(QCoreApplication::applicationPid());
    QString item;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QString& candidate : registeredTrayItems()) {
            const QString name = candidate.section('/', 0, 0);
            if (QDBusConnection::sessionBus().interface()->servicePid(name).value() == ourPid)
                item = name;
        }
        return !item.isEmpty();
    }, 10'000)) << registeredTrayItems().join(' ').toStdString();
    // Asynchronous and without introspection: the item is served by this very thread.
    QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
    activate << 100 << 10;
    QDBusConnection::sessionBus().asyncCall(activate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isPanelVisible(); }, 5000));
    YorbAuthView* form = manager.panelView()->authView();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());

    // Let the appear animation finish, then keep a picture of the panel for people to look at.
    QTest::qWait(600);
    const QRect frame = manager.panel()->frameGeometry();
    QScreen* screen = manager.panel()->screen();
    const QPixmap shot = screen->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(),
                                            frame.width(), frame.height());
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/sign-in-panel.png")));

    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("emailField")), QStringLiteral(" me@example.com "));
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("passwordField")), QStringLiteral("secret-pass"));
    QTest::mouseClick(form->findChild<SubmitButton*>(QStringLiteral("submitButton")), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return auth.isSignedIn(); }, 10'000));
    EXPECT_EQ(auth.currentUserEmail(), QStringLiteral("me@example.com"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.panelView()->authView() == nullptr; }, 5000));
    const auto requests = server.requestsTo(QStringLiteral("/auth/v1/token"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].body.contains("\"email\":\"me@example.com\"")) << requests[0].body.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.companionManagerIsStarted(); }, 5000));
}

} // namespace
