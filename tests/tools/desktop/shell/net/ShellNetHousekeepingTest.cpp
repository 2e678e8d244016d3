#include "tools/desktop/shell/net/ShellNetTest.h"
#include "tools/desktop/shell/net/bus/BusFilter.h"
#include "tools/desktop/shell/net/handover/HandOverCheck.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kolvi;
using kolvi::test::ShellNetTest;

namespace {

// Where the stand-ins leave a command's requests, as the command sees it.
const QString handOverFolder = QStringLiteral(
    R"sh(folder=$(grep -o "mktemp '[^']*'" "$(command -v xdg-open)" | sed "s/^mktemp '//; s|/request.*||"))sh");

const QString xdgOpen = HandOverCheck::systemProgram(QStringLiteral("xdg-open"));

// A link the command left in its hand-over folder, in a folder it made unwritable, leads to a file
// of the user's outside: taking the folder away changes nothing there.
TEST_F(ShellNetTest, TakingTheHandOverFolderAwayChangesNothingALinkInItLeadsTo)
{
    write("Documents/kept", "kept\n");
    ASSERT_TRUE(QFile::setPermissions(homePath("Documents/kept"), QFileDevice::ReadOwner));
    const AgentToolExecutionResult result = bash(
        handOverFolder
        + QStringLiteral(R"sh(; mkdir "$folder/inner" && ln -s ~/Documents/kept "$folder/inner/link" && )sh"
                         R"sh(ln -s ~/Documents/kept "$folder/link" && chmod 500 "$folder/inner" && echo planted)sh"));
    EXPECT_TRUE(result.textContent.startsWith(QStringLiteral("Exit code: 0\nplanted")))
        << result.textContent.toStdString();
    EXPECT_EQ(QFile::permissions(homePath("Documents/kept")), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    EXPECT_EQ(contents("Documents/kept"), "kept\n");
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("[Not handed to the desktop: 2 entries of the command's "
                                                           "hand-over folder that are no request")))
        << result.textContent.toStdString();
}

// Requests the hand-overs don't take are named in the command's result, not dropped without a word.
TEST_F(ShellNetTest, RequestsPastTheLimitsAreNamed)
{
    const AgentToolExecutionResult many =
        bash("for i in $(seq 40); do xdg-open https://example.org/$i 2>/dev/null; done; echo asked");
    EXPECT_EQ(launched().size(), HandOverRequest::mostRequests);
    EXPECT_TRUE(many.textContent.contains(
        QStringLiteral("[Not handed to the desktop: 8 more requests. A command hands at most 32.]")))
        << many.textContent.toStdString();
    const AgentToolExecutionResult large =
        bash("xdg-open \"https://example.org/$(head -c 70000 /dev/zero | tr '\\0' a)\"");
    EXPECT_EQ(launched().size(), HandOverRequest::mostRequests);
    EXPECT_TRUE(large.textContent.contains(QStringLiteral("[Not handed to the desktop: 1 entries of the command's "
                                                          "hand-over folder that are no request (a request is a file "
                                                          "of at most 64 KiB")))
        << large.textContent.toStdString();
}

// A program that writes a line to a record each time it starts, then runs the real one.
QString recordingWrapper(const QTemporaryDir& folder, const QString& program)
{
    QFile script(folder.filePath(program));
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1.record'\nexec %2 \"$@\"\n")
                     .arg(script.fileName(), program)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return script.fileName();
}

QStringList recordOf(const QString& program)
{
    QFile record(program + QStringLiteral(".record"));
    return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                            : QStringList();
}

// Two commands started at once are under one net, checked and built once.
TEST_F(ShellNetTest, CommandsStartedAtOnceShareOneNetBuiltOnce)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString bwrap = recordingWrapper(programs, QStringLiteral("bwrap"));
    const QString filter = recordingWrapper(programs, QStringLiteral("xdg-dbus-proxy"));
    executor = makeExecutor(makeNet(bwrap, filter));
    QCoro::Task<AgentToolExecutionResult> first = startBash("cat ~/.ssh/id_ed25519; echo first");
    QCoro::Task<AgentToolExecutionResult> second = startBash("cat ~/.ssh/id_ed25519; echo second");
    const AgentToolExecutionResult one = test::finish(std::move(first));
    const AgentToolExecutionResult two = test::finish(std::move(second));
    EXPECT_TRUE(one.textContent.contains(QStringLiteral("\nfirst\n"))) << one.textContent.toStdString();
    EXPECT_TRUE(two.textContent.contains(QStringLiteral("\nsecond\n"))) << two.textContent.toStdString();
    for (const AgentToolExecutionResult& result : {one, two})
        EXPECT_FALSE(result.textContent.contains(QStringLiteral("PRIVATE"))) << result.textContent.toStdString();
    EXPECT_EQ(netFolders().size(), 1) << netFolders().join(u' ').toStdString();
    EXPECT_TRUE(asked.isEmpty());
    const QStringList launches = recordOf(bwrap);
    EXPECT_EQ(launches.filter(QStringLiteral("--json-status-fd")).size(), 2) << launches.join(u'\n').toStdString();
    EXPECT_EQ(launches.size(), 3) << "one check that bubblewrap starts";
    if (!qEnvironmentVariableIsEmpty("KOLVI_NET_FAKES"))
        EXPECT_EQ(recordOf(filter).size(), 1) << "one bus filter";
}

// A net built anew for a second command while a first still runs leaves the first its own: what it
// hands to the desktop afterwards still goes out, and its net goes once it ended.
TEST_F(ShellNetTest, ANetBuiltAnewWhileACommandRunsLeavesThatCommandItsHandOvers)
{
    for (const char* fifo : {"Documents/ready", "Documents/go"})
        ASSERT_EQ(::mkfifo(homePath(fifo).toLocal8Bit().constData(), 0600), 0);
    const int ready = ::open(homePath("Documents/ready").toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(ready, 0);
    QCoro::Task<AgentToolExecutionResult> first = startBash(
        "echo > ~/Documents/ready; read line < ~/Documents/go; xdg-open https://example.org/first 2>/dev/null");
    char byte = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::read(ready, &byte, 1) == 1; }, 30'000));
    ::close(ready);

    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()));
    const QStringList before = netFolders();
    ASSERT_EQ(before.size(), 1);
    // The net's folder lost a file: the next command's net is built anew.
    ASSERT_TRUE(QFile::remove(runtime.filePath(before.first() + QStringLiteral("/empty"))));
    const AgentToolExecutionResult second = bash("xdg-open https://example.org/second 2>/dev/null");
    EXPECT_TRUE(second.textContent.contains(QStringLiteral("[Handed to the desktop, outside the net: xdg-open "
                                                           "https://example.org/second]")))
        << second.textContent.toStdString();
    EXPECT_EQ(netFolders().size(), 2) << "the first command's net is still there";

    write("Documents/go", "go\n");
    const AgentToolExecutionResult result = test::finish(std::move(first));
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("[Handed to the desktop, outside the net: xdg-open "
                                                           "https://example.org/first]")))
        << result.textContent.toStdString();
    EXPECT_EQ(launched().join(u'\n').toStdString(),
              (xdgOpen + QStringLiteral(" https://example.org/second\n") + xdgOpen
               + QStringLiteral(" https://example.org/first"))
                  .toStdString());
    EXPECT_FALSE(netFolders().contains(before.first())) << "the first command's net went with it";
}

// How many descriptors a program started now from this one holds: the listing's own and what it
// was given.
int descriptorsOfAChild()
{
    FILE* listing = ::popen("ls /proc/self/fd", "r");
    if (!listing)
        return -1;
    int lines = 0;
    for (int c = std::fgetc(listing); c != EOF; c = std::fgetc(listing))
        lines += c == '\n' ? 1 : 0;
    ::pclose(listing);
    return lines;
}

// While the net's bus filter starts, again and again, the programs this one starts from its other
// threads meanwhile get no end of the filter's pipe: nothing but the filter keeps it open.
TEST_F(ShellNetTest, NoOtherProgramGetsTheBusFiltersPipe)
{
    if (qEnvironmentVariableIsEmpty("KOLVI_NET_FAKES"))
        GTEST_SKIP() << "needs the buses of tests/tools/desktop/shell/net/net-session";
    const int alone = descriptorsOfAChild();
    ASSERT_GT(alone, 0);
    std::atomic<bool> building = true;
    std::atomic<int> given = 0;
    std::thread starting([&] {
        while (building) {
            if (descriptorsOfAChild() > alone)
                ++given;
        }
    });
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()));
    for (int build = 0; build < 20; ++build) {
        // The net's folder lost a file: this command's net, and its filter, are built anew.
        for (const QString& folder : netFolders())
            QFile::remove(runtime.filePath(folder + QStringLiteral("/empty")));
        EXPECT_FALSE(bash("true").isError);
    }
    building = false;
    starting.join();
    EXPECT_EQ(given, 0);
}

QStringList said;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    said << message;
}

// Once the net goes (the program quits), nothing of it is left in the runtime folder, and nothing
// is said of it.
TEST_F(ShellNetTest, NothingOfTheNetIsLeftOnceItGoesAndNothingIsSaid)
{
    said.clear();
    const QtMessageHandler before = qInstallMessageHandler(&keepMessage);
    const AgentToolExecutionResult result = bash("xdg-open https://example.org 2>/dev/null; echo ran");
    EXPECT_TRUE(result.textContent.startsWith(QStringLiteral("Exit code: 0\nran"))) << result.textContent.toStdString();
    EXPECT_EQ(netFolders().size(), 1);
    executor.reset();
    qInstallMessageHandler(before);
    EXPECT_TRUE(netFolders().isEmpty()) << netFolders().join(u' ').toStdString();
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

// A bus filter that neither gets ready nor ends is a net that can't be set up, after a few seconds
// a try: the command waits for the user's Allow with the cause, and nothing of either try is left.
TEST_F(ShellNetTest, ABusFilterThatNeverGetsReadyIsANetThatCantBeSetUpNotAHang)
{
    if (qEnvironmentVariableIsEmpty("KOLVI_NET_FAKES"))
        GTEST_SKIP() << "needs the buses of tests/tools/desktop/shell/net/net-session";
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    QFile filter(programs.filePath("filter"));
    ASSERT_TRUE(filter.open(QIODevice::WriteOnly));
    filter.write("#!/bin/sh\nexec sleep 600\n");
    filter.close();
    filter.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    executor = makeExecutor(makeNet(QStringLiteral("bwrap"), filter.fileName()));

    QCoro::Task<AgentToolExecutionResult> call = startBash("echo ran > ~/Documents/ran");
    // The net is built twice for the command, each time waiting for the filter as long as it may.
    for (int build = 0; build < 2; ++build) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0; }, 30'000)) << "the filter hangs the call";
        clock.advance(BusFilter::startLimit);
    }
    const AgentToolExecutionResult result = test::finish(std::move(call));
    EXPECT_FALSE(QFile::exists(homePath("Documents/ran")));
    ASSERT_EQ(asked.size(), 1) << result.textContent.toStdString();
    EXPECT_TRUE(asked.first().text.contains(QStringLiteral("did not get its sockets ready within 5 seconds")))
        << asked.first().text.toStdString();
    EXPECT_TRUE(netFolders().isEmpty()) << netFolders().join(u' ').toStdString();
}

} // namespace
