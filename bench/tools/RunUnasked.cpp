#include "core/YorbDebugLog.h"
#include "platform/SystemClock.h"
#include "tools/YorbAgentToolExecutor.h"
#include "tools/desktop/shell/net/BubblewrapNet.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

using namespace kolvi;

namespace {

// Ends the program with this status when the line could not run under the net: then nothing the
// check sees says what the net does.
constexpr int notUnderNet = 2;

// Runs the line through the shell tool as one the user was not asked about; false when the net was
// not there for it (not built, or commands run bare), said on standard error.
bool ranUnderNet(const QString& line)
{
    QTemporaryDir logFolder;
    SystemClock clock;
    YorbDebugLog log(logFolder.path(), clock);
    bool netSaid = false;
    bool netMissing = false;
    ShellSettings settings;
    settings.net = std::make_shared<BubblewrapNet>(log, clock, [&netSaid](const QString& said) {
        netSaid = true;
        std::fprintf(stderr, "%s\n", qPrintable(said));
    });
    YorbAgentToolExecutor executor(YorbAgentToolExecutor::Services{}, clock, log, settings);
    executor.setToolMode(YorbToolMode::agentTask);
    // Nobody answers: what asks the user is denied, as a user who says no would; a command whose net
    // could not be set up asks before it runs bare.
    const AgentToolAsk denied = [&netMissing](AgentToolCallCheck question) -> QCoro::Task<bool> {
        netMissing = netMissing || question.text.contains(QStringLiteral("could not be set up"));
        co_return false;
    };
    const AgentToolExecutionResult result = QCoro::waitFor(executor.execute(
        {QStringLiteral("check"), QStringLiteral("bash"), {{"command", line}}}, AgentToolApproval::unasked, denied));
    std::printf("%s\n", qPrintable(result.textContent));
    return !netSaid && !netMissing;
}

} // namespace

// Runs the command line on standard input as the agent runs one the user was not asked about:
// through the shell tool, under the net the program builds for this home, handing to the desktop
// what the command hands it. The differential check (scripts/check-shell-risk) runs every line the
// risk test lets run this way too, inside its throwaway sandbox. Prints what the model would read.
int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    const std::string line{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    return ranUnderNet(QString::fromStdString(line)) ? 0 : notUnderNet;
}
