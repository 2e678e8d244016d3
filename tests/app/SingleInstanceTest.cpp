#include "app/SingleInstance.h"
#include "support/FakeClock.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace kolvi;

namespace {

// A launch of the program in a process of its own (SingleInstanceLaunch.cpp), told when to claim.
class Launch {
public:
    explicit Launch(const QString& folder) { m_process.start(QStringLiteral(KOLVI_SINGLE_INSTANCE_LAUNCH), {folder}); }
    ~Launch()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10'000)) // test teardown
            m_process.kill();
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // Waits until the launch has said line; a busy machine can take seconds to start a process.
    bool said(const QString& line)
    {
        return QTest::qWaitFor([&] { return linesSoFar().contains(line); }, 30'000);
    }
    void claim() { m_process.write("claim\n"); }
    // What became of its claim; empty while it hasn't said.
    QString outcome()
    {
        for (const QString& outcome :
             {QStringLiteral("claimed"), QStringLiteral("reopened"), QStringLiteral("running elsewhere")}) {
            if (linesSoFar().contains(outcome))
                return outcome;
        }
        return {};
    }
    QString lines() const { return m_lines.join(QLatin1String(", ")); }

private:
    const QStringList& linesSoFar()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        return m_lines;
    }

    QProcess m_process;
    QStringList m_lines;
};

// A socket another program listens on at path.
int listeningSocket(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sets an environment variable (or removes it, for an empty value) until it goes.
class EnvironmentChange {
public:
    EnvironmentChange(const char* name, const QByteArray& value) : m_name(name), m_saved(qgetenv(name))
    {
        m_wasSet = qEnvironmentVariableIsSet(name);
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvironmentChange() { m_wasSet ? qputenv(m_name, m_saved) : qunsetenv(m_name); }

private:
    const char* m_name;
    QByteArray m_saved;
    bool m_wasSet = false;
};

} // namespace

TEST(SingleInstance, ASecondLaunchAsksTheFirstToReopen)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::claimed);
    EXPECT_EQ(test::fileMode(folder.filePath(QStringLiteral("kolvi.sock"))) & 077, 0);
    EXPECT_EQ(test::fileMode(folder.filePath(QStringLiteral("kolvi.lock"))), 0600);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::reopened);
    EXPECT_TRUE(reopened.wait(3000));
    SingleInstance third(folder.path());
    EXPECT_EQ(third.claim(), SingleInstance::Claim::reopened);
    EXPECT_TRUE(reopened.wait(3000));
}

// A crashed instance leaves its socket and its lock file; the lock went with it.
TEST(SingleInstance, WhatACrashedInstanceLeftIsTakenOver)
{
    QTemporaryDir folder;
    for (const char* name : {"kolvi.sock", "kolvi.lock"}) {
        QFile left(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(folder.path());
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::claimed);
    SingleInstance next(folder.path());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::reopened);
}

// A launch that finds the lock taken by an instance not listening yet asks again until it listens,
// and gives up only after its patience.
TEST(SingleInstance, ALaunchBeforeTheRunningOneListensAsksOnceItDoes)
{
    for (const bool listensInTime : {true, false}) {
        SCOPED_TRACE(listensInTime);
        QTemporaryDir folder;
        const int lock = ::open(QFile::encodeName(folder.filePath(QStringLiteral("kolvi.lock"))).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        SingleInstance launch(folder.path());
        ASSERT_EQ(launch.claim(), SingleInstance::Claim::runningElsewhere);
        test::FakeClock clock;
        std::optional<bool> asked;
        launch.askOnceListening(clock, [&](bool answer) { asked = answer; });
        clock.advance(SingleInstance::listeningPatience / 2);
        EXPECT_FALSE(asked);

        const int listening = listensInTime ? listeningSocket(folder.filePath(QStringLiteral("kolvi.sock"))) : -1;
        clock.advance(SingleInstance::listeningPatience);
        EXPECT_EQ(asked, std::optional<bool>(listensInTime));
        if (listening >= 0)
            close(listening);
        close(lock);
    }
}

// Two launches claim at the same moment, over and over: each time exactly one runs, and the other
// asks it to reopen, also when it came before the first listened. Both once listened, each taking
// the other's socket for a stale one.
TEST(SingleInstance, OfTwoLaunchesAtTheSameMomentExactlyOneRuns)
{
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        Launch first(folder.path());
        Launch second(folder.path());
        ASSERT_TRUE(first.said(QStringLiteral("ready")) && second.said(QStringLiteral("ready")));
        first.claim();
        second.claim();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !first.outcome().isEmpty() && !second.outcome().isEmpty(); }, 30'000))
            << first.lines().toStdString() << " / " << second.lines().toStdString();
        const QStringList outcomes{first.outcome(), second.outcome()};
        ASSERT_EQ(outcomes.count(QStringLiteral("claimed")), 1) << outcomes.join(", ").toStdString();
        ASSERT_EQ(outcomes.count(QStringLiteral("reopened")), 1) << outcomes.join(", ").toStdString();
        Launch& running = first.outcome() == QStringLiteral("claimed") ? first : second;
        EXPECT_TRUE(running.said(QStringLiteral("asked to reopen")));
    }
}

// Without a runtime folder the lock and the socket lie in a folder of the user's own in the
// temporary folder, mode 0700. Whatever else holds that name is not used, and the launch runs
// without looking for another: another user's folder there once answered every launch in the
// program's place, and every launch exited.
TEST(SingleInstance, WithoutARuntimeFolderTheLaunchLooksOnlyInAFolderOfTheUsersOwn)
{
    const EnvironmentChange runtime("XDG_RUNTIME_DIR", {});
    QTemporaryDir temporary;
    const EnvironmentChange temporaryFolder("TMPDIR", QFile::encodeName(temporary.path()));
    const QString place = temporary.filePath(QStringLiteral("kolvi-%1").arg(getuid()));
    QTemporaryDir elsewhere;
    // What the other user's program holds open.
    std::vector<int> held;
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool used;
        bool needsRoot;
    } cases[] = {
        {"nothing there", [] {}, true, false},
        {"the user's own folder, open to others",
         [&] {
             QDir().mkpath(place);
             chmod(QFile::encodeName(place).constData(), 0777);
         },
         true, false},
        {"another user's folder, with a program answering in it",
         [&] {
             QDir().mkpath(place);
             ASSERT_EQ(chown(QFile::encodeName(place).constData(), 4242, 4242), 0);
             chmod(QFile::encodeName(place).constData(), 0777);
             held.push_back(listeningSocket(place + QStringLiteral("/kolvi.sock")));
             held.push_back(::open(QFile::encodeName(place + QStringLiteral("/kolvi.lock")).constData(),
                                   O_RDWR | O_CREAT | O_CLOEXEC, 0666));
             ASSERT_EQ(flock(held.back(), LOCK_EX), 0);
         },
         false, true},
        {"a link to a folder of the user's own", [&] { ASSERT_TRUE(QFile::link(elsewhere.path(), place)); }, false,
         false},
        {"a file", [&] { QFile(place).open(QIODevice::WriteOnly); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue; // only root gives a folder to another user
        QFile::remove(place);
        QDir(place).removeRecursively();
        c.arrange();
        QStringList console;
        const QString folder = SingleInstance::defaultFolder([&](const QString& line) { console << line; });
        EXPECT_EQ(folder, c.used ? place : QString());
        if (c.used) {
            EXPECT_EQ(test::fileMode(place), 0700);
            EXPECT_TRUE(console.isEmpty()) << console.join('\n').toStdString();
        } else {
            EXPECT_EQ(console.join('\n').toStdString(),
                      QStringLiteral("⚠️ Kolvi: %1 is not a folder of this user's alone; starting without looking "
                                     "for a Kolvi already running")
                          .arg(place)
                          .toStdString());
        }
        SingleInstance instance(folder);
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::claimed);
    }
    for (const int fd : held)
        close(fd);
}
