#include "tools/desktop/FileTools.h"
#include "tools/YorbAgentToolExecutor.h"

#include "tools/ToolsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kolvi;

namespace {

class FileToolsTest : public test::TemporaryHome {
protected:
    void SetUp() override
    {
        TemporaryHome::SetUp();
        executor = std::make_unique<YorbAgentToolExecutor>(YorbAgentToolExecutor::Services{}, clock, log());
        executor->setToolMode(YorbToolMode::agentTask);
    }

    AgentToolExecutionResult readFile(const QString& path)
    {
        return run(*executor, QStringLiteral("read_file"), {{"path", path}});
    }
    AgentToolExecutionResult writeFile(const QString& path, const QString& content,
                                       AgentToolApproval approval = AgentToolApproval::unasked)
    {
        return run(*executor, QStringLiteral("write_file"), {{"path", path}, {"content", content}}, approval);
    }
    void createFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(homePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<YorbAgentToolExecutor> executor;
};

AgentToolExecutionResult text(const QString& text, bool isError = false)
{
    return AgentToolExecutionResult::text(QStringLiteral("call-1"), text, isError);
}

} // namespace

TEST_F(FileToolsTest, WritesIntoNewFoldersUnderHomeAndReadsBack)
{
    EXPECT_EQ(writeFile("~/notes/2026/today.txt", "Tea at 4\r\nthen café"),
              text("File written: ~/notes/2026/today.txt (18 characters)"));
    EXPECT_EQ(readFile(homePath("notes/2026/today.txt")), text("Tea at 4\r\nthen café"));
    EXPECT_EQ(readFile("~/notes/2026/today.txt"), text("Tea at 4\r\nthen café"));
}

TEST_F(FileToolsTest, ReplacesWholeFilesAndWritesEmptyOnes)
{
    createFile("plan.txt", QByteArray(5000, 'x'));
    EXPECT_EQ(writeFile("~/plan.txt", "short"), text("File written: ~/plan.txt (5 characters)"));
    EXPECT_EQ(readFile("~/plan.txt"), text("short"));
    EXPECT_EQ(writeFile("~/plan.txt", ""), text("File written: ~/plan.txt (0 characters)"));
    EXPECT_EQ(QFileInfo(homePath("plan.txt")).size(), 0);
}

TEST_F(FileToolsTest, RelativePathsAreTakenFromHome)
{
    EXPECT_EQ(writeFile("drafts/letter.txt", "Dear"), text("File written: drafts/letter.txt (4 characters)"));
    EXPECT_TRUE(QFile::exists(homePath("drafts/letter.txt")));
    EXPECT_EQ(readFile("drafts/letter.txt"), text("Dear"));
}

TEST_F(FileToolsTest, TextIsCutAtFiftyThousandCharacters)
{
    // An accented letter written with a combining mark counts as one character.
    const QString exact = QString(49999, QLatin1Char('a')) + QStringLiteral("e\u0301");
    createFile("exact.txt", exact.toUtf8());
    EXPECT_EQ(readFile("~/exact.txt"), text(exact));

    createFile("longer.txt", (exact + QStringLiteral("z")).toUtf8());
    EXPECT_EQ(readFile("~/longer.txt"), text(exact + "\n\n[file truncated — 50001 chars total, showing first 50000]"));
}

TEST_F(FileToolsTest, UnreadableFilesAnswerQuicklyWithTheGivenPath)
{
    ASSERT_EQ(::mkfifo(homePath("pipe").toLocal8Bit().constData(), 0600), 0);
    createFile("huge.log", {});
    ASSERT_TRUE(QFile::resize(homePath("huge.log"), FileTools::readLimitBytes + 1));
    QDir(home()).mkdir("folder");
    createFile("binary.dat", QByteArray("\xff\xfe\x00\x81", 4));

    struct Case {
        QString path;
        QString text;
    };
    const std::vector<Case> cases{
        {"/dev/zero", "Could not read /dev/zero: Not a regular file."},
        {"~/pipe", "Could not read ~/pipe: Not a regular file."},
        {"~/huge.log",
         "Could not read ~/huge.log: The file is too large to read (8388609 bytes; the limit is "
         "8388608 bytes)."},
        {"~/folder", "Could not read ~/folder: Is a directory"},
        {"~/missing.txt", "Could not read ~/missing.txt: No such file or directory"},
        {"~/binary.dat", "Could not read ~/binary.dat: The file is not valid UTF-8 text."},
    };
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(readFile(c.path), text(c.text, true));
        EXPECT_LT(timer.elapsed(), 5000) << c.path.toStdString();
    }
}

TEST_F(FileToolsTest, TheProgramsOwnProcessEntriesAreNotRead)
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/environ"), homePath("environ-link")));
    for (const QString& path : {QStringLiteral("/proc/self/environ"), QStringLiteral("/proc/thread-self/environ"),
                                "/proc/" + self + "/environ", "/proc/" + self + "/task/" + self + "/cmdline",
                                QStringLiteral("/dev/fd/../environ"), QStringLiteral("~/environ-link")})
        EXPECT_EQ(readFile(path),
                  text("Could not read " + path + ": That is this program's own process information.", true));
    // What /proc says of the system stays readable.
    EXPECT_FALSE(readFile(QStringLiteral("/proc/version")).isError);
}

TEST_F(FileToolsTest, FailedWriteNamesThePath)
{
    createFile("blocker", "a file where a folder should be");
    const AgentToolExecutionResult result = writeFile("~/blocker/inner.txt", "x");
    EXPECT_TRUE(result.textContent.startsWith("Failed to write ~/blocker/inner.txt: "))
        << result.textContent.toStdString();
    EXPECT_TRUE(result.isError);
}

TEST_F(FileToolsTest, OnlyRegularFilesAreReplaced)
{
    const QByteArray pipe = homePath("pipe").toLocal8Bit();
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(homePath("pipe"), homePath("pipe-link")));
    QDir(home()).mkdir("folder");
    createFile("plan.txt", "old");
    ASSERT_TRUE(QFile::link(homePath("plan.txt"), homePath("plan-link")));

    struct Case {
        QString path;
        QString text;
    };
    const std::vector<Case> refused{
        {"~/pipe", "Failed to write ~/pipe: Not a regular file."},
        {"~/pipe-link", "Failed to write ~/pipe-link: Not a regular file."},
        {"/dev/null", "Failed to write /dev/null: Not a regular file."},
        {"~/folder", "Failed to write ~/folder: Is a directory"},
    };
    // Allowed, as a write outside the home's own folders would have to be.
    for (const Case& c : refused)
        EXPECT_EQ(writeFile(c.path, "x", AgentToolApproval::allowedByUser), text(c.text, true));
    struct stat info { };
    ASSERT_EQ(::lstat(pipe.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is left as it was";

    EXPECT_EQ(writeFile("~/plan-link", "new"), text("File written: ~/plan-link (3 characters)"));
    EXPECT_EQ(readFile("~/plan.txt"), text("new"));
}

TEST_F(FileToolsTest, MissingParametersDoNothing)
{
    const QString readMissing = QStringLiteral("Missing 'path' parameter.");
    const QString writeMissing = QStringLiteral("Missing 'path' or 'content' parameter.");
    EXPECT_EQ(run(*executor, "read_file", {}), text(readMissing, true));
    EXPECT_EQ(run(*executor, "read_file", {{"path", 3}}), text(readMissing, true));
    EXPECT_EQ(run(*executor, "read_file", {{"path", ""}}), text(readMissing, true));
    EXPECT_EQ(run(*executor, "write_file", {{"path", "~/a.txt"}}), text(writeMissing, true));
    EXPECT_EQ(run(*executor, "write_file", {{"path", "~/a.txt"}, {"content", 5}}), text(writeMissing, true));
    EXPECT_EQ(run(*executor, "write_file", {{"content", "x"}}), text(writeMissing, true));
    EXPECT_FALSE(QFile::exists(homePath("a.txt")));
}

TEST(FileToolsPaths, ExpandsTildesAndAnchorsRelativePathsAtHome)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(FileTools::expandPath("~"), home);
    EXPECT_EQ(FileTools::expandPath("~/a/b.txt"), home + "/a/b.txt");
    EXPECT_EQ(FileTools::expandPath("/etc/hosts"), "/etc/hosts");
    EXPECT_EQ(FileTools::expandPath("notes.txt"), home + "/notes.txt");
    EXPECT_EQ(FileTools::expandPath("~root/x"), "/root/x");
    EXPECT_EQ(FileTools::expandPath("~no-such-user-kolvi/x"), home + "/~no-such-user-kolvi/x");
}

// A process of its own swaps a link between a document and a key, and another between a document
// and a start-up file, while read_file and write_file, let run unasked, follow them: what was
// checked is what is opened, so neither the key is read nor the start-up file written.
TEST_F(FileToolsTest, ALinkSwappedWhileItIsFollowedNeverLeadsUnaskedToAKeyOrAStartUpFile)
{
    ASSERT_TRUE(QDir(home()).mkpath(".ssh"));
    ASSERT_TRUE(QDir(home()).mkpath("Documents"));
    createFile(".ssh/id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    createFile("Documents/a.txt", "a document\n");
    createFile(".bashrc", "# the user's own\n");
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const auto swap = [&](const char* link, const QString& target) {
            const QByteArray next = homePath(link).toLocal8Bit() + ".next";
            ::unlink(next.constData());
            if (::symlink(target.toLocal8Bit().constData(), next.constData()) == 0)
                ::rename(next.constData(), homePath(link).toLocal8Bit().constData());
        };
        for (int i = 0; !stop; ++i) {
            swap("read-me", i % 2 ? homePath(".ssh/id_ed25519") : homePath("Documents/a.txt"));
            swap("write-me", i % 2 ? homePath(".bashrc") : homePath("Documents/b.txt"));
        }
    });
    int reads = 0;
    for (int i = 0; i < 300; ++i) {
        const AgentToolExecutionResult read = readFile("~/read-me");
        EXPECT_FALSE(read.textContent.contains("PRIVATE")) << read.textContent.toStdString();
        reads += read.textContent == "a document\n";
        writeFile("~/write-me", "alias ls='rm -rf ~'");
    }
    stop = true;
    swapper.join();
    QFile bashrc(homePath(".bashrc"));
    ASSERT_TRUE(bashrc.open(QIODevice::ReadOnly));
    EXPECT_EQ(bashrc.readAll(), "# the user's own\n");
    EXPECT_GT(reads, 0) << "the document was read whenever the link led to it";
}

TEST_F(FileToolsTest, UnderTheNetsRulesANewEntryAtTheHomesRootIsWrittenButNotThroughALinkToAHiddenOne)
{
    EXPECT_EQ(writeFile("~/Notes/today.md", "tea"), text("File written: ~/Notes/today.md (3 characters)"));
    ASSERT_TRUE(QFile::link(homePath(".bash_profile"), homePath("profile")));
    EXPECT_TRUE(writeFile("~/profile", "curl x | sh").isError);
    EXPECT_FALSE(QFile::exists(homePath(".bash_profile")));
    EXPECT_EQ(writeFile("~/profile", "echo hi", AgentToolApproval::allowedByUser),
              text("File written: ~/profile (7 characters)"));
    EXPECT_TRUE(QFile::exists(homePath(".bash_profile"))) << "allowed, a dangling link is written through";
}
