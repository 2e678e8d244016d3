/*
 * Checks three services of the program's shell against real files and real HTTP on the loopback
 * interface. The autostart entry is written to a temporary folder, read back as text and then
 * edited from outside. The updater fetches its feed from a local server while a fake clock stands
 * in for the wait between checks, so the tests advance the clock and then let the event loop
 * deliver the reply. The sound player is built over a folder lacking one sound, then over the
 * bundled sounds.
 */
#include "ShellTestEnvironment.h"

#include "app/LoginItem.h"
#include "app/SoftwareUpdater.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestMediaLibrary.h"
#include "ui/YorbSoundPlayer.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

using namespace kolvi;

TEST(LoginItem, WritesAnAutostartEntryOnceAndRespectsOneSwitchedOff)
{
    QTemporaryDir folder;
    const LoginItem item(folder.path() + QStringLiteral("/autostart"), QStringLiteral("/opt/my apps/kolvi$1"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    QFile file(item.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The four backslashes in the expected literal are two in the file: kolvi$1 becomes kolvi\$1
    // inside the quotes, then kolvi\\$1 as a desktop entry value.
    const QString entry = QString::fromUtf8(file.readAll());
    // Quoted for the space, '$' escaped inside the quotes, then the backslash escaped for the value.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/my apps/kolvi\\\\$1\"\n"))) << entry.toStdString();
    file.close();

    QSettings edit(item.filePath(), QSettings::IniFormat);
    edit.setValue(QStringLiteral("Desktop Entry/X-GNOME-Autostart-enabled"), QStringLiteral("false"));
    // QSettings holds changes back until it syncs. The same item must then report the new state,
    // so its status has to come from the file and not from what registerItem did earlier.
    edit.sync();
    EXPECT_EQ(item.status(), LoginItem::Status::disabledByUser);
}

TEST(LoginItem, ReportsAFolderItCannotCreate)
{
    QTemporaryDir folder;
    // A plain file stands where a parent folder is needed, so creating the folder fails whoever
    // runs the test; a folder without write permission wouldn't stop root.
    QFile blocker(folder.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const LoginItem item(blocker.fileName() + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/kolvi"));
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SoftwareUpdater, IsOffWithoutAFeedAndRefusesOneThatIsNotHttps)
{
    test::FakeClock clock;
    QString error;
    SoftwareUpdater off(std::nullopt, QVersionNumber(1, 0), clock);
    // Having no feed counts as a valid setup: start succeeds, yet nothing runs.
    EXPECT_TRUE(off.start(&error));
    EXPECT_FALSE(off.isRunning());

    SoftwareUpdater plain(QStringLiteral("http://updates.example.com/feed.json"), QVersionNumber(1, 0), clock);
    EXPECT_FALSE(plain.start(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("https"))) << error.toStdString();
}

TEST(SoftwareUpdater, AnnouncesOnlyANewerVersionOnce)
{
    test::LoopbackHttpServer server;
    server.route("GET", QStringLiteral("/feed.json"),
                 test::LoopbackHttpServer::Response::json(
                     200, R"({"version": "1.3.0", "url": "https://example.com/download"})"));
    test::FakeClock clock;
    struct Case {
        QVersionNumber current;
        int announcements;
    };
    // The feed offers 1.3.0. 1.2.9 is older, so it is announced; 2 is newer, so it is not. 1.3 is
    // the delicate case: QVersionNumber orders 1.3 before 1.3.0 unless both are normalized, so a
    // plain comparison would announce the version already installed.
    for (const Case& c :
         {Case{QVersionNumber(1, 2, 9), 1}, Case{QVersionNumber(1, 3), 0}, Case{QVersionNumber(2), 0}}) {
        SoftwareUpdater updater(server.url(QStringLiteral("/feed.json")).toString(), c.current, clock);
        QSignalSpy announced(&updater, &SoftwareUpdater::updateAvailable);
        QSignalSpy checked(&updater, &SoftwareUpdater::checkFinished);
        QString error;
        ASSERT_TRUE(updater.start(&error));
        // The first check must be over before the clock moves, so that the second result belongs
        // to the later check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked.size() == 1; }, 5000));
        clock.advance(SoftwareUpdater::checkInterval); // the daily check finds the same version
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked.size() == 2; }, 5000));
        // Two requests prove that the second check really reached the server, so a single
        // announcement means the repeat was held back.
        EXPECT_EQ(server.requestsTo(QStringLiteral("/feed.json")).size(), 2);
        EXPECT_EQ(announced.size(), c.announcements) << c.current.toString().toStdString();
        if (c.announcements) {
            EXPECT_EQ(announced[0][0].toString(), QStringLiteral("1.3.0"));
            EXPECT_EQ(announced[0][1].toUrl(), QUrl(QStringLiteral("https://example.com/download")));
        }
        // The cases share the server; without this the second one would count four requests
        // instead of two.
        server.clearRequests();
    }
}

TEST(SoftwareUpdater, FollowsAFeedThatMovedElsewhere)
{
    test::LoopbackHttpServer server;
    test::LoopbackHttpServer download;
    download.route(
        "GET", QStringLiteral("/feed.json"),
        test::LoopbackHttpServer::Response::json(200, R"({"version": "2.0", "url": "https://example.com/2"})"));
    test::LoopbackHttpServer::Response moved = test::LoopbackHttpServer::Response::text(302, {});
    // The address is absolute because the feed now lies on another server with its own port. The
    // first server never gives a version, so 2.0 can only come from following the redirect.
    moved.headers.append({"Location", download.url(QStringLiteral("/feed.json")).toEncoded()});
    server.route("GET", QStringLiteral("/feed.json"), moved);
    test::FakeClock clock;
    SoftwareUpdater updater(server.url(QStringLiteral("/feed.json")).toString(), QVersionNumber(1), clock);
    QSignalSpy announced(&updater, &SoftwareUpdater::updateAvailable);
    QString error;
    ASSERT_TRUE(updater.start(&error));
    ASSERT_TRUE(announced.wait(5000));
    EXPECT_EQ(announced[0][0].toString(), QStringLiteral("2.0"));
}

TEST(YorbSoundPlayer, AMissingSoundIsReportedOnceAndLeavesTheOthers)
{
    QTemporaryDir folder;
    for (const char* name : {"ptt-start.mp3", "ptt-activate.mp3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KOLVI_SOURCE_DIR "/resources/sounds/") + QLatin1String(name),
                                folder.path() + QLatin1Char('/') + QLatin1String(name)));
    test::FakeClock clock;
    // The capture surrounds only the constructor, which is where a missing sound is reported.
    // Comparing the whole output also fails on a second report or on a complaint about the two
    // sounds present.
    testing::internal::CaptureStdout();
    YorbSoundPlayer player(folder.path(), clock, test::mediaLibrary());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "⚠️ YorbSoundPlayer: missing sound resource task-complete.mp3\n");
    EXPECT_NE(player.pushToTalkActivatePlayer(), nullptr);
    EXPECT_NE(player.pushToTalkReleasePlayer(), nullptr);
    EXPECT_EQ(player.taskCompletePlayer(), nullptr);
}

TEST(YorbSoundPlayer, TheBundledSoundsAreAllThere)
{
    test::FakeClock clock;
    // The :/ prefix reads from the resources built into the test binary, so this fails when a
    // sound is left out of them even if it exists in the source folder.
    YorbSoundPlayer player(QStringLiteral(":/sounds"), clock, test::mediaLibrary());
    EXPECT_NE(player.pushToTalkActivatePlayer(), nullptr);
    EXPECT_NE(player.pushToTalkReleasePlayer(), nullptr);
    EXPECT_NE(player.taskCompletePlayer(), nullptr);
}
