// The net's cost per command that runs unasked: the same command through the real shell tool with
// the net and without it, alternated, each figure the median of many. Run it in a throwaway home:
//   scripts/test-desktop tests/support/as-normal-user build/bin/bench_shell_net [runs] [command]
// As root the net's tests run as a user: tests/support/as-normal-user gives the same to the bench.

#include "support/BenchFigures.h"

#include "core/YorbDebugLog.h"
#include "platform/SystemClock.h"
#include "tools/YorbAgentToolExecutor.h"
#include "tools/desktop/shell/net/BubblewrapNet.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <cstdio>

using namespace kolvi;

namespace {

double timedCall(YorbAgentToolExecutor& executor, const QString& command)
{
    const auto start = std::chrono::steady_clock::now();
    const AgentToolExecutionResult result = QCoro::waitFor(executor.execute(
        {QStringLiteral("bench"), QStringLiteral("bash"), {{"command", command}}}, AgentToolApproval::unasked, {}));
    const double elapsed = bench::milliseconds(std::chrono::steady_clock::now() - start);
    if (result.isError)
        std::fprintf(stderr, "the command failed: %s\n", qPrintable(result.textContent));
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const QString command = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("true");
    QTemporaryDir logFolder;
    SystemClock clock;
    YorbDebugLog log(logFolder.path(), clock);
    ShellSettings withNet;
    withNet.net = std::make_shared<BubblewrapNet>(log, clock);
    YorbAgentToolExecutor underNet(YorbAgentToolExecutor::Services{}, clock, log, withNet);
    YorbAgentToolExecutor bare(YorbAgentToolExecutor::Services{}, clock, log);
    for (YorbAgentToolExecutor* executor : {&underNet, &bare}) {
        executor->setToolMode(YorbToolMode::agentTask);
        // The net's first command builds it: a cost paid once, left out.
        timedCall(*executor, command);
    }
    std::vector<double> netted;
    std::vector<double> plain;
    std::vector<double> added;
    for (int run = 0; run < runs; ++run) {
        const bool netFirst = run % 2 == 0;
        const double first = timedCall(netFirst ? underNet : bare, command);
        const double second = timedCall(netFirst ? bare : underNet, command);
        netted.push_back(netFirst ? first : second);
        plain.push_back(netFirst ? second : first);
        added.push_back(netted.back() - plain.back());
    }
    std::printf("command: %s, %d runs each, alternated\n", qPrintable(command), runs);
    std::printf("bare: %.1f ms, under the net: %.1f ms, added by the net: %.1f ms (medians)\n", bench::median(plain),
                bench::median(netted), bench::median(added));
    return 0;
}
