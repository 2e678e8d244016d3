/*
 * Tests the verdict given before a tool call is carried out: it runs, it asks the user with a
 * reason, or it is refused. Bash calls are measured first and then given to a risk test that
 * ShellSettings can replace, which the length, thread and lifetime tests use to observe the order
 * of events. File calls are judged by where their path really leads, so those tests lay out links,
 * folders and environment variables in a temporary home. The fixture's check method runs one call
 * through an executor and waits for the result.
 */
#include "tools/YorbAgentToolExecutor.h"

#include "tools/ToolsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <unistd.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

using Outcome = AgentToolCallCheck::Outcome;

AgentParsedToolCall bashCall(const QString& command)
{
    return {QStringLiteral("call-1"), QStringLiteral("bash"), {{"command", command}}};
}

class ToolCallCheckTest : public test::TemporaryHome {
protected:
    // Each call gets an executor of its own, so nothing carries over from one check to the next.
    // It stays alive until finish has returned. With default settings the built-in risk test
    // decides.
    AgentToolCallCheck check(const AgentParsedToolCall& call, ShellSettings settings = {})
    {
        YorbAgentToolExecutor executor({}, clock, log(), std::move(settings));
        return test::finish(executor.check(call));
    }
};

TEST_F(ToolCallCheckTest, ARiskyCommandAsksWithItsReasonAndAnEverydayOneRuns)
{
    EXPECT_EQ(
        check(bashCall("rm -rf ~/build")),
        AgentToolCallCheck::asks("Confirm command", "rm -rf ~/build", "This command will permanently delete files."));
    EXPECT_EQ(check(bashCall("ls -la")), AgentToolCallCheck::runs());
    EXPECT_EQ(check({"call-1", "bash", {{"command", 3}}}), AgentToolCallCheck::runs())
        << "a call without a command gets the tool's own answer";
    EXPECT_EQ(check({"call-1", "take_screenshot", {}}), AgentToolCallCheck::runs());
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct LengthCase {
    const char* name;
    QString command;
    bool refused;
};

// Takes WithParamInterface and not TestWithParam, because ToolCallCheckTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class CommandLengthTest : public ToolCallCheckTest, public ::testing::WithParamInterface<LengthCase> { };

TEST_P(CommandLengthTest, ALineBashCantTakeIsRefusedBeforeTheRiskTest)
{
    int tested = 0;
    ShellSettings settings;
    // Finds no risk, so a line that fits simply runs, and counts its calls to show whether a line
    // got this far. The counter may be captured by reference because check returns only when the
    // verdict is there.
    settings.riskTest = [&tested](const QString&) {
        ++tested;
        return std::nullopt;
    };
    const AgentToolCallCheck result = check(bashCall(GetParam().command), settings);
    EXPECT_EQ(result.outcome, GetParam().refused ? Outcome::refused : Outcome::runs);
    // A line that is too long can't be run whatever the user answers, so it must be turned down
    // without being tested.
    EXPECT_EQ(tested, GetParam().refused ? 0 : 1);
    if (GetParam().refused) {
        EXPECT_TRUE(result.text.startsWith(QStringLiteral("The command was not run: it is %1 bytes long, and a "
                                                          "command line can be at most 131071 bytes.")
                                               .arg(GetParam().command.toUtf8().size())))
            << result.text.toStdString();
    }
}

// Linux limits a single argument to 131072 bytes including the closing null where pages are 4 KiB,
// which leaves 131071 for the text. So 128 * 1024 - 1 letters fit and one more doesn't. The 65536
// characters of the last case are two bytes each in UTF-8, 131072 in all, and are refused as well.
INSTANTIATE_TEST_SUITE_P(Lengths, CommandLengthTest,
                         ::testing::Values(LengthCase{"LongestThatFits", QString(qsizetype{128} * 1024 - 1, u'a'),
                                                      false},
                                           LengthCase{"OneByteMore", QString(qsizetype{128} * 1024, u'a'), true},
                                           // Counted in the bytes bash is handed, not in characters.
                                           LengthCase{"TwoByteCharacters", QString(qsizetype{64} * 1024, u'é'), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolCallCheckTest, TheGuiThreadAnswersTimersWhileALineIsTested)
{
    // The promise can't be copied, so the timer's function holds it through a shared pointer. The
    // future is shared because the settings, and the risk test within them, are copied into the
    // executor.
    auto timerFired = std::make_shared<std::promise<void>>();
    ShellSettings settings;
    // Ends only once a timer of the GUI thread has fired: tested on that thread, it would wait in vain.
    settings.riskTest = [fired = timerFired->get_future().share()](const QString&) -> std::optional<QString> {
        // The limit turns a blocked GUI thread into a wrong reason in the comparison below instead
        // of a test that hangs.
        if (fired.wait_for(20s) != std::future_status::ready)
            return QStringLiteral("the GUI thread was held");
        return QStringLiteral("tested");
    };
    YorbAgentToolExecutor executor({}, clock, log(), settings);
    // Fires only when the event loop turns, which happens while finish waits for the check.
    QTimer::singleShot(0, [timerFired] { timerFired->set_value(); });

    EXPECT_EQ(test::finish(executor.check(bashCall("make"))),
              AgentToolCallCheck::asks("Confirm command", "make", "tested"));
}

TEST_F(ToolCallCheckTest, ACheckUnderWayOutlivesTheExecutor)
{
    std::promise<void> release;
    ShellSettings settings;
    settings.riskTest = [released = release.get_future().share()](const QString&) -> std::optional<QString> {
        // Holds the check inside the risk test until the executor is gone; the limit keeps a
        // failure from hanging.
        released.wait_for(20s);
        return QStringLiteral("tested");
    };
    auto executor = std::make_unique<YorbAgentToolExecutor>(YorbAgentToolExecutor::Services{}, clock, log(), settings);
    // A QCoro task starts running when it is called, so the check is under way before the executor
    // is destroyed.
    QCoro::Task<AgentToolCallCheck> checking = executor->check(bashCall("make"));

    // The order matters: released first, the check could finish while the executor still exists
    // and the test would prove nothing. This way the rest of the check has to manage without it.
    executor.reset();
    release.set_value();

    EXPECT_EQ(test::finish(std::move(checking)), AgentToolCallCheck::asks("Confirm command", "make", "tested"));
}

struct FileCase {
    const char* tool;
    const char* path;
    // nullptr: the call runs unasked.
    const QString* reason;
};

// Leaves out the reason, since the tool and the path already identify a case.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.tool << ' ' << c.path;
}

class FileCallCheckTest : public ToolCallCheckTest, public ::testing::WithParamInterface<FileCase> {
protected:
    void SetUp() override
    {
        // Has to come first, as the links below are made inside the home it sets up.
        ToolCallCheckTest::SetUp();
        ASSERT_TRUE(QDir(home()).mkpath(".ssh"));
        // The second argument is the new link, so ~/keys leads to ~/.ssh. A path such as
        // ~/keys/id_rsa must then be judged as ~/.ssh/id_rsa.
        ASSERT_TRUE(QFile::link(homePath(".ssh"), homePath("keys")));
        // A link to a start-up file that isn't there yet.
        ASSERT_TRUE(QFile::link(homePath(".bash_profile"), homePath("profile")));
    }
};

TEST_P(FileCallCheckTest, GuardsWhatTheShellGuardsSayingWhatItWouldReadOrWriteAndWhy)
{
    const QString path = QString::fromUtf8(GetParam().path);
    // The std::string makes this a comparison of the text and not of two pointers.
    const bool writes = GetParam().tool == std::string("write_file");
    QJsonObject input{{"path", path}};
    // The content reads like a deleting command on purpose: writes to harmless places are still
    // expected to run, so the path decides and not the text.
    if (writes)
        input.insert("content", "alias ls='rm -rf ~'");
    const AgentToolCallCheck result = check({"call-1", GetParam().tool, input});
    if (!GetParam().reason) {
        EXPECT_EQ(result, AgentToolCallCheck::runs());
        return;
    }
    // The user sees the path as the call gave it, not the place it leads to, and for a write the
    // content from the next line on.
    const QString shown = QString::fromUtf8(GetParam().tool) + QLatin1Char(' ') + path
        + (writes ? QStringLiteral("\nalias ls='rm -rf ~'") : QString());
    EXPECT_EQ(result,
              AgentToolCallCheck::asks(writes ? "Confirm file write" : "Confirm file read", shown, *GetParam().reason));
}

// The table stores the addresses of these strings, so they have to outlive the tests, which
// constants at namespace level do. Within ~/.ssh the file decides: id_ed25519 asks, while config
// and id_ed25519.pub are read unasked.
const QString readsSecrets = QStringLiteral("This reads your private keys or saved passwords.");
// Reading and writing are judged apart: project/.git/config may be read unasked, but a write to it
// asks. In the home, visible folders such as ~/Documents are open to writes and hidden entries are
// not, apart from build caches such as ~/.cache/pip.
const QString writesOutside = QStringLiteral("This writes outside the folders the agent may change without asking.");

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, FileCallCheckTest,
    ::testing::Values(
        FileCase{"read_file", "~/.ssh/id_ed25519", &readsSecrets},
        FileCase{"read_file", "~/.ssh/config", nullptr},
        FileCase{"read_file", "~/.local/state/Yorb/yorb-debug.log", &readsSecrets},
        FileCase{"read_file", "~/.local/share/Yorb/Auth/yorb%2Dauth%2Dsession", &readsSecrets},
        FileCase{"read_file", "Documents/../.ssh/id_rsa", &readsSecrets},
        FileCase{"read_file", "~/keys/id_rsa", &readsSecrets},
        FileCase{"read_file", "~/.local/share/keyrings/login.keyring", &readsSecrets},
        FileCase{"read_file", "/etc/shadow", &readsSecrets},
        FileCase{"read_file", "~/.ssh/id_ed25519.pub", nullptr},
        FileCase{"read_file", "~/.bashrc", nullptr},
        FileCase{"read_file", "~/Documents/notes.txt", nullptr},
        FileCase{"write_file", "~/.bashrc", &writesOutside},
        FileCase{"write_file", "~/.config/autostart/sync.desktop", &writesOutside},
        FileCase{"write_file", "~/.ssh/known_hosts", &writesOutside},
        FileCase{"write_file", "~/keys/authorized_keys", &writesOutside},
        FileCase{"write_file", "~/.gnupg/gpg-agent.conf", &writesOutside},
        FileCase{"write_file", "project/.git/hooks/pre-commit", &writesOutside},
        FileCase{"write_file", "project/.git/config", &writesOutside},
        FileCase{"write_file", "project/.git/modules/lib/config", &writesOutside},
        FileCase{"write_file", "project/.vscode/tasks.json", &writesOutside},
        FileCase{"write_file", "project/.idea/workspace.xml", &writesOutside},
        FileCase{"write_file", "~/go/bin/tool", &writesOutside},
        FileCase{"write_file", "~/miniconda3/envs/work/bin/python", &writesOutside},
        FileCase{"write_file", "~/.cache/pre-commit/repo/hook.py", &writesOutside},
        // The cache folder keeps only what build tools cache.
        FileCase{"write_file", "~/.cache/fontconfig/x", &writesOutside},
        FileCase{"write_file", "~/.cache/pip/x", nullptr},
        FileCase{"read_file", "/proc/1/environ", &readsSecrets},
        FileCase{"read_file", "/proc/1/cmdline", &readsSecrets},
        FileCase{"read_file", "~/.authinfo", &readsSecrets},
        FileCase{"read_file", "project/.git/config", nullptr},
        FileCase{"write_file", "~/Documents/notes.txt", nullptr},
        FileCase{"write_file", "~/Notes/2026-05-04.md", nullptr},
        FileCase{"write_file", "/tmp/kolvi-notes.txt", nullptr},
        // Every hidden entry of the home, named in a table or not, existing or not, through a link.
        FileCase{"write_file", "~/.bashrc.bak", &writesOutside},
        FileCase{"write_file", "~/.bash_profile", &writesOutside},
        FileCase{"write_file", "~/.bash_completion", &writesOutside},
        FileCase{"write_file", "~/.config/nvim/init.lua", &writesOutside},
        FileCase{"write_file", "~/profile", &writesOutside},
        FileCase{"write_file", "~/Documents/../.pam_environment", &writesOutside},
        FileCase{"write_file", "~/.aws/credentials", &writesOutside},
        FileCase{"write_file", "~/.profile", &writesOutside},
        FileCase{"write_file", "/etc/kolvi.conf", &writesOutside}));
// clang-format on

// What the file tools can only judge by what is there: the session's runtime folder and the ticket
// caches in the temp folder, a repository known by what it holds, a folder of programs on the search
// path, a launcher the desktop runs.
TEST_F(ToolCallCheckTest, FileToolsGuardWhatTheNetHidesOrKeepsByWhatIsThere)
{
    const QString runtime = home() + QStringLiteral("/run");
    ASSERT_TRUE(QDir(home()).mkpath("run/containers"));
    // Together with the HEAD file made below, this gives the folder the look of a bare repository,
    // with no .git folder inside it.
    ASSERT_TRUE(QDir(home()).mkpath("shelf.git/objects"));
    ASSERT_TRUE(QDir(home()).mkpath("tools/bin"));
    ASSERT_TRUE(QDir(home()).mkpath("Desktop"));
    for (const char* file : {"shelf.git/HEAD", "Desktop/app.desktop"}) {
        QFile made(homePath(file));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    // The owner's execute bit is set on the launcher; notes.txt in the same folder serves as the
    // counterpart that may be written.
    QFile(homePath("Desktop/app.desktop")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The environment belongs to the whole process, so the old values are kept for the tests that
    // follow. The assertions that can leave the test stand before the first change; the checks
    // after it use EXPECT and go on to the lines that put the values back.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("PATH", homePath("tools/bin").toUtf8() + ':' + savedPath);
    // For a call that asks, text is the reason; for one that runs unasked it is empty, which is
    // why QString() is expected there.
    const auto reason = [&](const char* tool, const QString& path) {
        QJsonObject input{{"path", path}};
        if (QByteArray(tool) == "write_file")
            input.insert("content", "x");
        return check({"call-1", tool, input}).text;
    };
    EXPECT_EQ(reason("read_file", runtime + "/containers/auth.json"), readsSecrets);
    // Kerberos names its default ticket cache after the user's number, so the path is built from
    // that of this process.
    EXPECT_EQ(reason("read_file", QStringLiteral("/tmp/krb5cc_%1").arg(::getuid())), readsSecrets);
    EXPECT_EQ(reason("write_file", homePath("shelf.git/hooks/post-receive")), writesOutside);
    // Inside a repository only some places are guarded: hooks asks, the description file doesn't.
    EXPECT_EQ(reason("write_file", homePath("shelf.git/description")), QString());
    // The file doesn't exist; it is enough that its folder is on the search path, where a new ls
    // would be found before the system's.
    EXPECT_EQ(reason("write_file", homePath("tools/bin/ls")), writesOutside);
    EXPECT_EQ(reason("write_file", homePath("Desktop/app.desktop")), writesOutside);
    EXPECT_EQ(reason("write_file", homePath("Desktop/notes.txt")), QString());
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("PATH", savedPath);
}

// Without a runtime folder (a session that sets none) nothing counts as lying in it.
TEST_F(ToolCallCheckTest, ASessionWithoutARuntimeFolderHidesOnlyTheSecrets)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Removed and not set to an empty value, so the check meets a session in which the variable is
    // missing.
    qunsetenv("XDG_RUNTIME_DIR");
    const auto reason = [&](const char* tool, const char* path) {
        QJsonObject input{{"path", homePath(path)}};
        if (QByteArray(tool) == "write_file")
            input.insert("content", "x");
        return check({"call-1", tool, input}).text;
    };
    // An ordinary file in the home must not be taken for part of a runtime folder whose path is
    // unknown. The private key further down shows that the other rules still hold.
    EXPECT_EQ(reason("read_file", "Documents/notes.txt"), QString());
    EXPECT_EQ(reason("write_file", "Documents/notes.txt"), QString());
    EXPECT_EQ(reason("read_file", ".ssh/id_ed25519"), readsSecrets);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

} // namespace
