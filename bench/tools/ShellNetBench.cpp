// The net's cost per command that runs unasked: the same command through the real shell tool with
// the net and without it, alternated, each figure the median of many, in a home of its own made like
// a user's: a few hundred entries, a few repositories, the usual hidden folders. Run it as the tests
// run the net:
//   scripts/test-desktop tests/support/as-normal-user build/bin/bench_shell_net [runs] [command]
// As root the net's tests run as a user: tests/support/as-normal-user gives the same to the bench.

#include "support/BenchFigures.h"

#include "core/YorbDebugLog.h"
#include "platform/SystemClock.h"
#include "tools/YorbAgentToolExecutor.h"
#include "tools/desktop/shell/net/BubblewrapNet.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A user's home in small: documents and downloads, three projects that are repositories with an
// editor's folder, the hidden folders of the usual tools, keys, a cache. Returns the entries made.
int makeHome(const QString& home)
{
    int entries = 0;
    const auto add = [&](const QString& name, const QByteArray& bytes = "x\n") {
        write(home + QLatin1Char('/') + name, bytes);
        ++entries;
    };
    for (int i = 0; i < 60; ++i) {
        add(QStringLiteral("Documents/notes-%1.md").arg(i));
        add(QStringLiteral("Downloads/file-%1.pdf").arg(i));
        add(QStringLiteral("Pictures/%1/photo.jpg").arg(i % 12));
    }
    for (const char* project : {"src/app", "src/lib", "work/site"}) {
        for (int i = 0; i < 20; ++i)
            add(QStringLiteral("%1/src/module-%2/file.c").arg(QLatin1StringView(project)).arg(i));
        add(QStringLiteral("%1/.vscode/settings.json").arg(QLatin1StringView(project)), "{}\n");
        QProcess::execute(
            QStringLiteral("git"),
            {QStringLiteral("init"), QStringLiteral("-q"), home + QLatin1Char('/') + QLatin1StringView(project)});
    }
    for (const char* hidden : {".ssh/id_ed25519", ".ssh/known_hosts", ".gnupg/pubring.kbx", ".config/git/config",
                               ".config/Code/settings.json", ".local/share/recently-used.xbel", ".cache/pip/x",
                               ".cache/fontconfig/x", ".npm/_cacache/x", ".bashrc", ".profile"})
        add(QString::fromLatin1(hidden));
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const QString command = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("true");
    // Never the user's own home: one made for the bench, gone when it ends.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    const int entries = makeHome(home.path());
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
    std::printf("command: %s, %d runs each, alternated, in a home of %d entries and 3 repositories\n",
                qPrintable(command), runs, entries);
    std::printf("bare: %.1f ms, under the net: %.1f ms, added by the net: %.1f ms (medians)\n", bench::median(plain),
                bench::median(netted), bench::median(added));
    return 0;
}
