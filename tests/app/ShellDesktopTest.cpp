#include "RunningProgram.h"
#include "app/CompanionAppDelegate.h"
#include "app/MenuBarPanelManager.h"
#include "app/StatusItem.h"
#include "core/AuthManager.h"
#include "core/RestAuthClient.h"
#include "panel/YorbAuthView.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "speech/capture/CompanionResponseOverlay.h"
#include "support/FinishTask.h"
#include "support/ImageDifference.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestDesktop.h"
#include "ui/OwnWindow.h"
#include "ui/SubmitButton.h"

#include <QApplication>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

using namespace kolvi;
using kolvi::test::freshUserEnvironment;
using kolvi::test::RunningProgram;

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
    return QTest::qWaitFor(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherService); }, 10'000);
}

// The panel as it is on the screen, also kept as a file for people to look at.
QImage keepPicture(const QWidget& panel, const QString& name)
{
    const QRect frame = panel.frameGeometry();
    QScreen* screen = panel.screen();
    const QImage shot = screen
                            ->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(),
                                         frame.width(), frame.height())
                            .toImage();
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/") + name));
    return shot;
}

// Keeps the session in memory, so the test never touches the keyring.
class MemoryAuthStorage : public AuthLocalStorage {
public:
    QCoro::Task<std::optional<Error>> store(QString key, QByteArray value) override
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

    QTemporaryDir home;
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setProcessEnvironment(freshUserEnvironment(home));
    program.start(QStringLiteral(KOLVI_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10'000));
    QByteArray output;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output += program.readAllStandardOutput();
            return output.contains("Registered as login item");
        },
        20'000))
        << output.toStdString();
    const QList<QByteArray> lines = output.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "🎯 Kolvi: Starting...");
    EXPECT_TRUE(lines[1].startsWith("🎯 Kolvi: Version ")) << lines[1].toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return registeredTrayItems().size() > before.size(); }, 10'000));

    QProcess second;
    second.setProcessEnvironment(program.processEnvironment());
    second.start(QStringLiteral(KOLVI_PROGRAM), {});
    EXPECT_TRUE(second.waitForFinished(10'000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), "🎯 Kolvi is already running: showed its panel.\n");
    EXPECT_EQ(program.state(), QProcess::Running);

    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
}

// An X-window tray that comes when it is made: it takes the tray selection, tells the clients so
// as such a tray does, and hears the icons that ask to be docked. It embeds the first icon that
// asks as such a tray does: into a window of its own, then tells the icon, whose program shows it.
class FakeXTray {
public:
    FakeXTray() : m_connection(xcb_connect(nullptr, &m_screenNumber))
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int n = 0; n < m_screenNumber; ++n)
            xcb_screen_next(&screens);
        const xcb_window_t root = screens.data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // What an icon is embedded into; it hears the icon shown.
        m_holder = xcb_generate_id(m_connection);
        const uint32_t holderEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_holder, root, 0, 0, 32, 32, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &holderEvents);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screenNumber));
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_xembed = atom("_XEMBED");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = root;
        manager.type = atom("MANAGER");
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        xcb_flush(m_connection);
    }
    ~FakeXTray() { xcb_disconnect(m_connection); }
    FakeXTray(const FakeXTray&) = delete;
    FakeXTray& operator=(const FakeXTray&) = delete;

    // How many icons asked to be docked so far.
    int dockRequests()
    {
        readEvents();
        return m_dockRequests;
    }

    // Embeds the icon that asked first. Its program shows it once it has handled every event it had
    // before, and whatever it asks of the tray before that reaches the tray first.
    void embedFirstIcon()
    {
        xcb_reparent_window(m_connection, m_icon, m_holder, 0, 0);
        xcb_client_message_event_t embedded{};
        embedded.response_type = XCB_CLIENT_MESSAGE;
        embedded.format = 32;
        embedded.window = m_icon;
        embedded.type = m_xembed;
        embedded.data.data32[0] = XCB_CURRENT_TIME;
        embedded.data.data32[1] = 0; // XEMBED_EMBEDDED_NOTIFY
        embedded.data.data32[3] = m_holder;
        xcb_send_event(m_connection, 0, m_icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&embedded));
        xcb_flush(m_connection);
    }

    bool isFirstIconShown()
    {
        readEvents();
        return m_isIconShown;
    }

private:
    void readEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const uint8_t type = event->response_type & 0x7f;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (type == XCB_CLIENT_MESSAGE && message->type == m_opcode
                && message->data.data32[1] == 0 // SYSTEM_TRAY_REQUEST_DOCK
                && m_dockRequests++ == 0)
                m_icon = message->data.data32[2];
            if (type == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_icon)
                m_isIconShown = true;
            std::free(event);
        }
    }

    xcb_atom_t atom(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t found = reply->atom;
        std::free(reply);
        return found;
    }

    int m_screenNumber = 0;
    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_window_t m_holder = XCB_WINDOW_NONE;
    xcb_window_t m_icon = XCB_WINDOW_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    xcb_atom_t m_xembed = XCB_ATOM_NONE;
    int m_dockRequests = 0;
    bool m_isIconShown = false;
};

// The program on a session bus of the test's own, where a tray host comes only when the test says so.
class ProgramOnItsOwnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted(10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine() || bus.state() == QProcess::NotRunning; }, 10'000));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        environment = freshUserEnvironment(home);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }

    void TearDown() override
    {
        program.reset();
        bus.kill();
        bus.waitForFinished(5000);
    }

    void startProgram() { program = std::make_unique<RunningProgram>(QStringLiteral(KOLVI_PROGRAM), environment); }

    QProcess bus;
    QString address;
    QTemporaryDir home;
    QProcessEnvironment environment;
    std::unique_ptr<RunningProgram> program;
};

// At login the program often starts before the desktop's tray: its icon comes when the tray does,
// of either kind.
class ProgramBeforeTheTray : public ProgramOnItsOwnBus {
protected:
    void SetUp() override
    {
        ProgramOnItsOwnBus::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startProgram();
        // It has looked for a tray and found none.
        ASSERT_TRUE(program->waitForOutput(QStringLiteral("No system tray"), 20'000)) << program->state().toStdString();
    }
};

TEST_F(ProgramBeforeTheTray, ATrayHostComingOnTheBusGetsTheIconAlsoWhenItComesBack)
{
    // The second host stands for the desktop's tray restarting: it knows none of the items before.
    for (int hostStart = 0; hostStart < 2; ++hostStart) {
        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(KOLVI_TRAY_HOST), {});
        const QString connectionName = QStringLiteral("late-tray-host");
        {
            const QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName);
            // Made anew at each look: one made before the host is there stays empty.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    QDBusInterface watcher(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                                           connection);
                    return !watcher.property("RegisteredStatusNotifierItems").toStringList().isEmpty();
                },
                20'000))
                << "host start " << hostStart << ", program " << program->state().toStdString();
        }
        QDBusConnection::disconnectFromBus(connectionName);
        host.kill();
        host.waitForFinished(5000);
    }
}

TEST_F(ProgramBeforeTheTray, AnXWindowTrayComingGetsTheIconDockedOnce)
{
    FakeXTray tray;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.dockRequests() > 0; }, 20'000)) << program->state().toStdString();
    // Qt's own tray code, hearing the same message, would ask again in the same turn of the
    // program's event loop as the first, or in one soon after (and give up the icon it asked first
    // for a new one): counted once the program has shown the icon embedded after its first request.
    tray.embedFirstIcon();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray.isFirstIconShown() || tray.dockRequests() > 1; }, 20'000))
        << program->state().toStdString();
    EXPECT_EQ(tray.dockRequests(), 1);
}

// A tray host that is there but does not answer yet, as a desktop's tray busy at login may be.
TEST_F(ProgramOnItsOwnBus, ATrayHostSlowToAnswerHoldsTheLaunchBackOnlyAMoment)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    // Owns the tray host's name and never reads a message: the program's question goes unanswered
    // until the bus gives up on it, 25 seconds on.
    host.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import dbus, time\n"
                               "dbus.SessionBus().request_name('org.kde.StatusNotifierWatcher')\n"
                               "print('ready', flush=True)\n"
                               "time.sleep(600)\n")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.canReadLine() || host.state() == QProcess::NotRunning; }, 10'000));
    ASSERT_EQ(host.readLine(), "ready\n") << host.readAllStandardError().toStdString();
    startProgram();
    EXPECT_TRUE(program->waitForOutput(QStringLiteral("Registered as login item"), 15'000))
        << program->output().toStdString();
    EXPECT_FALSE(program->output().contains(QStringLiteral("No system tray")));
    host.kill();
    host.waitForFinished(5000);
}

// One picture of a tray item's icon as the tray host reads it: ARGB, in network byte order.
struct HostIconImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// The pictures the tray item on a bus name gives the tray host; asked without waiting, as the item
// may be served by this very thread.
QList<HostIconImage> hostIconImages(const QString& item)
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
    const QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(get);
    if (!QTest::qWaitFor([&] { return call.isFinished(); }, 10'000) || call.isError())
        return {};
    const auto images =
        qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(call.reply().arguments().value(0)).variant());
    QList<HostIconImage> result;
    images.beginArray();
    while (!images.atEnd()) {
        HostIconImage image;
        images.beginStructure();
        images >> image.width >> image.height >> image.pixels;
        images.endStructure();
        result.append(image);
    }
    images.endArray();
    return result;
}

// The tray items of this process that came since the given ones.
QStringList ourNewTrayItems(const QStringList& before)
{
    QStringList items;
    for (const QString& item : registeredTrayItems()) {
        const QString name = item.section('/', 0, 0);
        if (!before.contains(item)
            && QDBusConnection::sessionBus().interface()->servicePid(name).value()
                == QCoreApplication::applicationPid())
            items.append(name);
    }
    return items;
}

TEST(ShellDesktop, TheTrayHostGetsTheIconInThePixelsOfTheVectorIcon)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    ASSERT_TRUE(waitForTrayHost());
    const QStringList before = registeredTrayItems();
    StatusItem statusItem;
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusItem.tray() != StatusItem::Tray::awaited; }, 10'000));
    ASSERT_EQ(statusItem.tray(), StatusItem::Tray::shown);
    QStringList items;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (items = ourNewTrayItems(before)).size() == 1; }, 10'000))
        << registeredTrayItems().join(' ').toStdString();
    // The same picture drawn by Qt's vector icon engine, on an item of its own.
    QSystemTrayIcon vectorIcon(QIcon(QStringLiteral(":/icons/YorbMenuBarIcon.svg")));
    vectorIcon.show();
    QStringList both;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (both = ourNewTrayItems(before)).size() == 2; }, 10'000))
        << registeredTrayItems().join(' ').toStdString();
    both.removeOne(items.first());

    const QList<HostIconImage> drawn = hostIconImages(items.first());
    const QList<HostIconImage> vector = hostIconImages(both.first());
    ASSERT_FALSE(vector.isEmpty());
    ASSERT_EQ(drawn.size(), vector.size());
    for (qsizetype i = 0; i < vector.size(); ++i) {
        EXPECT_EQ(drawn[i].width, vector[i].width);
        EXPECT_EQ(drawn[i].height, vector[i].height);
        EXPECT_TRUE(drawn[i].pixels == vector[i].pixels) << "the " << vector[i].width << " px picture differs";
    }
}

// Runs a program with no capabilities, as a desktop user's commands run: the tests run as root,
// whose capabilities would read any process's memory.
QStringList withoutCapabilities(const QStringList& command)
{
    return QStringList{QStringLiteral("--inh-caps=-all"), QStringLiteral("--ambient-caps=-all"),
                       QStringLiteral("--bounding-set=-all"), QStringLiteral("--")}
    + command;
}

// The name of the program a process runs now.
QString commandName(qint64 processId)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(processId));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

bool memoryOpens(qint64 processId)
{
    QProcess reader;
    reader.start(QStringLiteral("setpriv"),
                 withoutCapabilities({QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("exec 3</proc/%1/mem").arg(processId)}));
    return reader.waitForFinished(30'000) && reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;
}

TEST(ShellDesktop, ACommandOfTheSameUserCantReadTheProgramsMemory)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    QTemporaryDir home;
    kolvi::test::RunningProgram program(QStringLiteral("setpriv"), freshUserEnvironment(home),
                                        withoutCapabilities({QStringLiteral(KOLVI_PROGRAM)}));
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Registered as login item"), 30'000))
        << program.state().toStdString();
    // Another process of the same user is readable, so a refusal is the program's own doing.
    QProcess other;
    other.start(QStringLiteral("setpriv"), withoutCapabilities({QStringLiteral("sleep"), QStringLiteral("600")}));
    ASSERT_TRUE(other.waitForStarted(10'000));
    // Until setpriv has dropped its capabilities and become the sleep, it is root's and unreadable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandName(other.processId()) == QStringLiteral("sleep"); }, 30'000))
        << commandName(other.processId()).toStdString();

    EXPECT_TRUE(memoryOpens(other.processId()));
    EXPECT_FALSE(memoryOpens(program.processId()));
    other.kill();
    other.waitForFinished(10'000);
}

TEST(ShellDesktop, TheCommandLineIsAnsweredAndAMissingDisplayIsSaidWithoutOne)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    struct Run {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    const auto run = [&](const QStringList& arguments) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KOLVI_PROGRAM), arguments);
        EXPECT_TRUE(program.waitForFinished(10'000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << arguments.join(' ').toStdString();
        return Run{program.exitCode(), QString::fromLocal8Bit(program.readAllStandardOutput()),
                   QString::fromLocal8Bit(program.readAllStandardError())};
    };
    const QString usage = QStringLiteral("Usage: kolvi [--help] [--version]\n");
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run help = run({option});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.output.startsWith(usage)) << help.output.toStdString();
        for (const char* named : {"deployment.conf", "ProxyBaseURL", "BackendProjectURL", "BackendAnonKey", "KOLVI_"})
            EXPECT_TRUE(help.output.contains(QLatin1String(named))) << named << "\n" << help.output.toStdString();
    }
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const Run version = run({option});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^Kolvi \\d+\\.\\d+(\\.\\d+)?\n$")).match(version.output).hasMatch())
            << version.output.toStdString();
    }

    // What the program doesn't know is refused with the usage.
    for (const QString& unknown : {QStringLiteral("--bogus"), QStringLiteral("notes.txt")}) {
        const Run refused = run({unknown});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.output.isEmpty()) << refused.output.toStdString();
        EXPECT_TRUE(refused.errors.startsWith(QStringLiteral("kolvi: unknown option \"%1\"\n\n").arg(unknown) + usage))
            << refused.errors.toStdString();
    }

    // Started without a display, it says what it needs instead of aborting.
    const Run noDisplay = run({});
    EXPECT_EQ(noDisplay.exitCode, 1);
    EXPECT_EQ(noDisplay.errors, QStringLiteral("Kolvi needs an X11 session, but DISPLAY is not set.\n"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    const Run noServer = run({});
    EXPECT_EQ(noServer.exitCode, 1);
    EXPECT_EQ(noServer.errors,
              QStringLiteral("Kolvi needs an X11 session, but the display \":97\" can't be opened.\n"));

    // With its display there, a platform Qt can't start for another cause is Qt's to say, as Qt says it.
    QProcessEnvironment otherCause = QProcessEnvironment::systemEnvironment();
    otherCause.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("bogus"));
    QProcess program;
    program.setProcessEnvironment(otherCause);
    program.start(QStringLiteral(KOLVI_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(10'000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(said.contains(QStringLiteral("Could not find the Qt platform plugin \"bogus\""))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Kolvi needs"))) << said.toStdString();
}

// scripts/run's help comes at once: neither the installer nor the build it would otherwise run first
// (stand-ins here that leave a mark) is started for it.
TEST(ShellDesktop, TheRunScriptsHelpNamesTheThreeValuesWithoutInstallingOrBuilding)
{
    QTemporaryDir root;
    const QDir scripts(root.filePath(QStringLiteral("scripts")));
    ASSERT_TRUE(QDir().mkpath(scripts.filePath(QStringLiteral("lib"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KOLVI_RUN_SCRIPT), scripts.filePath(QStringLiteral("run"))));
    const QString help = QStringLiteral("lib/help.bash");
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(KOLVI_RUN_SCRIPT)).dir().filePath(help), scripts.filePath(help)));
    const QString mark = root.filePath(QStringLiteral("started"));
    for (const char* standIn : {"setup", "build"}) {
        QFile script(scripts.filePath(QLatin1String(standIn)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$0\" >> '" + mark.toUtf8() + "'\nexit 1\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        QProcess run;
        run.start(QStringLiteral("bash"), {scripts.filePath(QStringLiteral("run")), option});
        ASSERT_TRUE(run.waitForFinished(10'000));
        const QString output = QString::fromLocal8Bit(run.readAllStandardOutput());
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_TRUE(output.startsWith(QStringLiteral("Usage: scripts/run"))) << output.toStdString();
        for (const char* named : {"ProxyBaseURL", "BackendProjectURL", "BackendAnonKey", "deployment.conf", "KOLVI_"})
            EXPECT_TRUE(output.contains(QLatin1String(named))) << named << "\n" << output.toStdString();
        EXPECT_FALSE(QFile::exists(mark)) << "the installer or the build was started";
    }
}

TEST(ShellDesktop, WithoutATrayHostOrDeploymentValuesTheProgramSaysSoAndShowsItsPanel)
{
    KOLVI_REQUIRE(Display);
    // No session bus: no tray host can be found (and the test desktop has no other kind of tray).
    QTemporaryDir home;
    QProcessEnvironment environment = freshUserEnvironment(home);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/no-bus").arg(home.path()));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KOLVI_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10'000));
    QByteArray output;
    const bool said = QTest::qWaitFor(
        [&] {
            output += program.readAllStandardOutput();
            return output.contains("No system tray") && output.contains("deployment.conf");
        },
        20'000);
    // Its panel (the window titled "Kolvi") is on the screen.
    const bool panelShown = QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Kolvi$")});
            return search.waitForFinished(5000) && !search.readAllStandardOutput().trimmed().isEmpty();
        },
        10'000);
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    ASSERT_TRUE(said) << output.toStdString();
    EXPECT_TRUE(panelShown);
    const QString text = QString::fromUtf8(output);
    const QString configFile = home.path() + QStringLiteral("/XDG_CONFIG_HOME/Yorb/deployment.conf");
    EXPECT_TRUE(text.contains(QStringLiteral("⚠️ Kolvi: Kolvi can't sign in without BackendProjectURL and "
                                             "BackendAnonKey, and can't answer, speak in its own voice, search the "
                                             "web or reach connected apps and the skill library without "
                                             "ProxyBaseURL: set them in ")
                              + configFile))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KOLVI_BackendProjectURL, KOLVI_BackendAnonKey and KOLVI_ProxyBaseURL")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("⚠️ Kolvi: No system tray on this desktop, so Kolvi has no tray icon. "
                       "Its panel opens now; run kolvi again to bring the panel back after closing it.")));
}

TEST(ShellDesktop, TerminateInterruptAndHangUpQuitCleanlyStoppingTheCompanion)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    for (const auto& [signal, name] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
        QTemporaryDir home;
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.setProcessEnvironment(freshUserEnvironment(home));
        program.start(QStringLiteral(KOLVI_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10'000));
        QByteArray output;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                output += program.readAllStandardOutput();
                return output.contains("Kolvi: Version");
            },
            20'000))
            << output.toStdString();

        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(10'000)) << name;
        output += program.readAllStandardOutput();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(program.exitCode(), 0) << name;
        EXPECT_TRUE(output.contains(QByteArray("🎯 Kolvi: ") + name + " received, quitting")) << output.toStdString();
        EXPECT_TRUE(output.contains("🎯 Kolvi: Companion stopped\n")) << output.toStdString();
    }
}

TEST(ShellDesktop, ClickingTheTrayIconShowsTheSignInFormAndSigningInClosesIt)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    ASSERT_TRUE(waitForTrayHost());

    test::LoopbackHttpServer server;
    server.route("POST", QStringLiteral("/auth/v1/token"), [](const test::LoopbackHttpServer::Request& request) {
        if (request.body.contains("wrong-pass"))
            return test::LoopbackHttpServer::Response::json(
                400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})");
        return test::LoopbackHttpServer::Response::json(
            200,
            R"({"access_token":"token-1","token_type":"bearer","expires_in":3600,"refresh_token":"refresh-1",)"
            R"("user":{"id":"user-1","email":"me@example.com"}})");
    });
    MemoryAuthStorage storage;
    RestAuthClient client(server.baseUrl().toString(), QStringLiteral("anon-test-key"), storage, Clock::system());
    AuthManager auth(client, std::nullopt, Clock::system());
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
    QTest::qWait(200);
    QMap<QScreen*, QImage> backgrounds;
    for (QScreen* screen : QGuiApplication::screens())
        backgrounds.insert(screen, screen->grabWindow(0).toImage());

    // The tray host's click: Activate on our own tray item (registered from a connection of ours).
    const uint ourPid = uint(QCoreApplication::applicationPid());
    QString item;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& candidate : registeredTrayItems()) {
                const QString name = candidate.section('/', 0, 0);
                if (QDBusConnection::sessionBus().interface()->servicePid(name).value() == ourPid)
                    item = name;
            }
            return !item.isEmpty();
        },
        10'000))
        << registeredTrayItems().join(' ').toStdString();
    // Asynchronous and without introspection: the item is served by this very thread.
    QDBusMessage activate =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    activate << 100 << 10;
    QDBusConnection::sessionBus().asyncCall(activate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isPanelVisible(); }, 5000));
    YorbAuthView* form = manager.panelView()->authView();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());

    // Let the appear animation finish, then keep a picture of the panel for people to look at.
    QTest::qWait(600);
    const QImage shot = keepPicture(*manager.panel(), QStringLiteral("sign-in-panel.png"));

    // The open panel is on the screen, and left out of the screenshots the model gets: where it
    // stands they show what was there before it opened.
    QScreen* screen = manager.panel()->screen();
    const QRect area = manager.panel()->frameGeometry().translated(-screen->geometry().topLeft());
    QCursor::setPos(screen->geometry().bottomRight() - QPoint(2, 2)); // the drawn pointer stays off the panel
    const auto capture = test::finish(captureAllScreens(true, 768));
    ASSERT_TRUE(capture.isSuccess()) << capture.error().description.toStdString();
    QImage captured;
    for (const CompanionScreenCapture& record : capture.value())
        if (record.displayFrame == GlobalCoordinates::current().frameOf(screen))
            captured = QImage::fromData(record.imageData, "JPEG");
    ASSERT_EQ(captured.size(), screen->geometry().size());
    const QImage before = backgrounds.value(screen).copy(area);
    EXPECT_EQ(shot.size(), before.size());
    EXPECT_GT(test::meanDifference(shot, before), 10.0);
    EXPECT_LT(test::meanDifference(captured.copy(area), before), 3.0);
    EXPECT_TRUE(manager.isPanelVisible());
    // Every window on the screen is one of the program's own kind, so none escapes the exclusion.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            EXPECT_NE(qobject_cast<OwnWindow*>(window), nullptr) << window->metaObject()->className();
        }
    }

    auto* email = form->findChild<QLineEdit*>(QStringLiteral("emailField"));
    auto* password = form->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    auto* submit = form->findChild<SubmitButton*>(QStringLiteral("submitButton"));
    QTest::keyClicks(email, QStringLiteral(" me@example.com "));

    // A refused sign-in shows an error line: the panel grows to hold the whole form.
    const int formHeight = manager.panel()->height();
    QTest::keyClicks(password, QStringLiteral("wrong-pass"));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth.errorMessage().has_value(); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return manager.panel()->height() > formHeight
                && manager.panel()->height() == manager.panelView()->sizeHint().height();
        },
        5000))
        << manager.panel()->height() << " for " << manager.panelView()->sizeHint().height();
    QTest::qWait(600);
    keepPicture(*manager.panel(), QStringLiteral("sign-in-panel-error.png"));

    password->clear();
    QTest::keyClicks(password, QStringLiteral("secret-pass"));
    QTest::mouseClick(submit, Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return auth.isSignedIn(); }, 10'000));
    EXPECT_EQ(auth.currentUserEmail(), QStringLiteral("me@example.com"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.panelView()->authView() == nullptr; }, 5000));
    const auto requests = server.requestsTo(QStringLiteral("/auth/v1/token"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[1].body.contains("\"email\":\"me@example.com\"")) << requests[1].body.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.companionManagerIsStarted(); }, 5000));
}

} // namespace
