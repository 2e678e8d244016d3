#include "tools/YorbAgentToolExecutor.h"

#include "tools/ToolsTestSupport.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The shell tool with the real /bin/bash, in a temporary home folder.
class ShellToolTest : public test::TemporaryHome {
protected:
    void SetUp() override
    {
        TemporaryHome::SetUp();
        executor = std::make_unique<YorbAgentToolExecutor>(YorbAgentToolExecutor::Services{}, clock, log());
        executor->setToolMode(YorbToolMode::agentTask);
    }

    AgentToolExecutionResult bash(const QString& command)
    {
        return run(*executor, QStringLiteral("bash"), {{"command", command}});
    }

    QCoro::Task<AgentToolExecutionResult> startBash(const QString& command)
    {
        return executor->execute({QStringLiteral("call-1"), QStringLiteral("bash"), {{"command", command}}},
                                 AgentToolApproval::unasked, {});
    }

    // Blocks until the running command has written a line to the FIFO "ready" in the home folder,
    // so the test knows the command got that far.
    void waitUntilReady()
    {
        QFile fifo(homePath("ready"));
        ASSERT_TRUE(fifo.open(QIODevice::ReadOnly));
        fifo.readAll();
    }

    void makeReadyFifo() { ASSERT_EQ(::mkfifo(homePath("ready").toLocal8Bit().constData(), 0600), 0); }

    std::unique_ptr<YorbAgentToolExecutor> executor;
};

struct Case {
    const char* name;
    const char* command;
    const char* text;
    bool isError;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ShellOutputTest : public ShellToolTest, public ::testing::WithParamInterface<Case> { };

TEST_P(ShellOutputTest, ReportsExitCodeAndOutput)
{
    const AgentToolExecutionResult result = bash(QString::fromUtf8(GetParam().command));
    EXPECT_EQ(result.textContent.toStdString(), GetParam().text);
    EXPECT_EQ(result.isError, GetParam().isError);
    EXPECT_EQ(result.toolUseID, "call-1");
    EXPECT_EQ(result.screenshotImageData, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ShellOutputTest,
    ::testing::Values(Case{"OneLineKeepsItsLineBreak", "echo hello", "Exit code: 0\nhello\n", false},
                      Case{"FailureIsAnError", "echo partial; exit 3", "Exit code: 3\npartial\n", true},
                      Case{"NothingPrinted", "true", "Exit code: 0\n(no output)", false},
                      Case{"OnlySpaces", "   ", "Exit code: 0\n(no output)", false},
                      Case{"OnlyBlankOutput", "printf ' \\n\\n  '", "Exit code: 0\n(no output)", false},
                      Case{"ErrorTextAloneHasNoLabel", "echo oops >&2", "Exit code: 0\noops\n", false},
                      Case{"BothStreamsOutputFirst", "echo err >&2; echo out", "Exit code: 0\nout\n\nstderr: err\n",
                           false},
                      Case{"OutputNotUtf8IsLatin1", "printf 'caf\\xe9'", "Exit code: 0\ncaf\xc3\xa9", false},
                      Case{"ErrorTextNotUtf8IsDropped", "echo out; printf '\\xff' >&2", "Exit code: 0\nout\n", false},
                      Case{"InputIsEmpty", "cat; echo after", "Exit code: 0\nafter\n", false},
                      Case{"RunsInTheHomeFolder", "cd /tmp; cd ~ && test \"$PWD\" = \"$HOME\" && echo home",
                           "Exit code: 0\nhome\n", false},
                      Case{"SignalNumberIsTheStatus", "kill -TERM $$", "Exit code: 15\n(no output)", true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(ShellToolTest, EveryCommandStartsInTheHomeFolder)
{
    bash(QStringLiteral("cd /tmp"));
    EXPECT_EQ(bash(QStringLiteral("pwd")).textContent, "Exit code: 0\n" + home() + "\n");
}

TEST_F(ShellToolTest, OutputIsCutAtEightThousandCharacters)
{
    EXPECT_EQ(bash(QStringLiteral("printf 'x%.0s' {1..8000}")).textContent,
              "Exit code: 0\n" + QString(8000, QLatin1Char('x')));
    EXPECT_EQ(bash(QStringLiteral("printf 'x%.0s' {1..8001}")).textContent,
              "Exit code: 0\n" + QString(8000, QLatin1Char('x')) + "\n\n[output truncated — 8001 chars total]");
    // Characters, not bytes: a letter with a combining accent is one.
    EXPECT_EQ(bash(QStringLiteral("printf 'e\\xcc\\x81%.0s' {1..8001}")).textContent,
              "Exit code: 0\n" + QStringLiteral("e\u0301").repeated(8000)
                  + "\n\n[output truncated — 8001 chars total]");
}

TEST_F(ShellToolTest, ErrorTextIsCutAtTwoThousandCharacters)
{
    EXPECT_EQ(bash(QStringLiteral("printf 'e%.0s' {1..2001} >&2")).textContent,
              "Exit code: 0\n" + QString(2000, QLatin1Char('e')) + "\n[truncated]");
}

TEST_F(ShellToolTest, LargeOutputIsReadWhileTheCommandRuns)
{
    // More than a pipe holds, on both streams at once.
    const AgentToolExecutionResult result =
        bash(QStringLiteral("head -c 204800 /dev/zero | tr '\\0' a; head -c 204800 /dev/zero | tr '\\0' b >&2"));
    EXPECT_EQ(result.textContent,
              "Exit code: 0\n" + QString(8000, QLatin1Char('a'))
                  + "\n\n[output truncated — 204800 chars total]\nstderr: " + QString(2000, QLatin1Char('b'))
                  + "\n[truncated]");
}

TEST_F(ShellToolTest, OutputBeyondTheKeptBytesIsCounted)
{
    ShellSettings small;
    small.keptBytesPerStream = 999;
    YorbAgentToolExecutor executor(YorbAgentToolExecutor::Services{}, clock, log(), small);
    executor.setToolMode(YorbToolMode::agentTask);
    // Two-byte characters: the limit falls inside the 500th.
    const AgentToolExecutionResult result = run(
        executor, QStringLiteral("bash"), {{"command", "printf '\\xc3\\xa9%.0s' {1..3001}; printf 'x%.0s' {1..9}"}});
    EXPECT_EQ(
        result.textContent.toStdString(),
        ("Exit code: 0\n" + QString(499, QChar(0xe9)) + "\n\n[output truncated — 3010 chars total]").toStdString());
}

TEST_F(ShellToolTest, CommandSeesNoConfigurationOfTheProgram)
{
    qputenv("KOLVI_OpenAIAPIKey", "sk-kolvi-test-secret");
    const QString text = bash(QStringLiteral("env")).textContent;
    qunsetenv("KOLVI_OpenAIAPIKey");
    EXPECT_FALSE(text.contains("sk-kolvi-test-secret"));
    EXPECT_FALSE(text.contains("KOLVI_"));
    EXPECT_TRUE(text.contains("HOME=" + home()));
}

TEST_F(ShellToolTest, MissingCommandRunsNothing)
{
    for (const QJsonObject& input : {QJsonObject{}, QJsonObject{{"command", 7}}, QJsonObject{{"command", ""}},
                                     QJsonObject{{"command", QJsonValue::Null}}})
        EXPECT_EQ(run(*executor, QStringLiteral("bash"), input),
                  AgentToolExecutionResult::text("call-1", "Missing required 'command' parameter.", true));
}

TEST_F(ShellToolTest, ShellThatCannotStartIsReported)
{
    ShellSettings missing;
    missing.program = homePath("no-such-shell");
    YorbAgentToolExecutor executor(YorbAgentToolExecutor::Services{}, clock, log(), missing);
    executor.setToolMode(YorbToolMode::agentTask);
    const AgentToolExecutionResult result = run(executor, QStringLiteral("bash"), {{"command", "true"}});
    EXPECT_TRUE(result.textContent.startsWith("Failed to start command: ")) << result.textContent.toStdString();
    EXPECT_GT(result.textContent.size(), QStringLiteral("Failed to start command: ").size());
    EXPECT_TRUE(result.isError);
}

TEST_F(ShellToolTest, BackgroundChildDoesNotKeepTheCallOpen)
{
    // The child keeps the output pipe open long after the shell has exited; no time passes here.
    const AgentToolExecutionResult result = bash(QStringLiteral("sleep 300 & echo $! > bg.pid; echo started"));
    EXPECT_EQ(result.textContent, "Exit code: 0\nstarted\n");

    QFile pidFile(homePath("bg.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    EXPECT_EQ(::kill(child, SIGKILL), 0);
}

TEST_F(ShellToolTest, WatchdogEndsAHungPipeline)
{
    makeReadyFifo();
    QCoro::Task<AgentToolExecutionResult> call =
        startBash(QStringLiteral("echo partial; sleep 300 | (echo > ready; cat)"));
    waitUntilReady();
    clock.advance(60s);
    EXPECT_EQ(test::finish(std::move(call)),
              AgentToolExecutionResult::text("call-1", "Exit code: 15\npartial\n", true));
}

TEST_F(ShellToolTest, WatchdogAsksTheWholeGroupToEnd)
{
    // The shell itself survives the request (its trap runs), so only the group's signal can have
    // ended the command it waits for.
    makeReadyFifo();
    QCoro::Task<AgentToolExecutionResult> call =
        startBash(QStringLiteral("trap 'echo trapped' TERM; bash -c 'echo > ready; exec sleep 300'; echo after"));
    waitUntilReady();
    clock.advance(60s);
    const AgentToolExecutionResult result = test::finish(std::move(call));
    EXPECT_TRUE(result.textContent.startsWith("Exit code: 0\ntrapped\nafter\n")) << result.textContent.toStdString();
}

TEST_F(ShellToolTest, WatchdogKillsWhatIgnoresTheRequest)
{
    makeReadyFifo();
    QCoro::Task<AgentToolExecutionResult> call =
        startBash(QStringLiteral("trap '' TERM; sleep 300 & echo > ready; wait"));
    waitUntilReady();
    clock.advance(60s);
    EXPECT_EQ(clock.pendingCount(), 1) << "the kill waits for its grace period";
    clock.advance(3s);
    EXPECT_EQ(test::finish(std::move(call)),
              AgentToolExecutionResult::text("call-1", "Exit code: 9\n(no output)", true));
}

TEST_F(ShellToolTest, WatchdogKillsWhatOutlivesTheShell)
{
    // The shell ends at the request; the child it leaves behind ignores it.
    makeReadyFifo();
    QCoro::Task<AgentToolExecutionResult> call =
        startBash(QStringLiteral("(trap '' TERM; echo $BASHPID > child.pid; echo > ready; exec sleep 300) & wait"));
    waitUntilReady();
    QFile pidFile(homePath("child.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    const auto alive = [child] {
        // A killed child may wait a moment as a zombie for its new parent to collect it.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    };

    clock.advance(60s);
    EXPECT_EQ(test::finish(std::move(call)),
              AgentToolExecutionResult::text("call-1", "Exit code: 15\n(no output)", true));
    EXPECT_TRUE(alive()) << "the grace period is not over yet";
    clock.advance(3s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive(); }, 10'000));
    ::kill(child, SIGKILL);
}

} // namespace
