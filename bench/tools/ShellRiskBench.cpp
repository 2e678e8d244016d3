#include "tools/shellrisk/ShellCommandParser.h"
#include "tools/shellrisk/ShellCommandRisk.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace kolvi;

namespace {

// A line of the longest length the risk test reads: `opening` repeated, `middle`, then `closing` as
// often as `opening`, so that every opening is closed.
QString longLine(const QString& opening, const QString& middle, const QString& closing)
{
    const qsizetype count = (ShellCommandParser::lengthLimit - middle.size()) / (opening.size() + closing.size());
    return opening.repeated(count) + middle + closing.repeated(count);
}

void judge(benchmark::State& state, const QString& line)
{
    while (state.KeepRunning())
        benchmark::DoNotOptimize(ShellCommandRisk::reason(line));
    state.SetBytesProcessed(int64_t(state.iterations()) * line.size());
    state.counters["line_KiB"] = double(line.size()) / 1024;
}

// The shapes that once took time growing with the square of the line's length.
void NotArithmetic(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("! ((1)) "), QStringLiteral("ls"), {}));
}

void DeepGroups(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("{ "), QStringLiteral("ls"), QStringLiteral("; }")));
}

void NestedSubshellsNotArithmetic(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("("), QStringLiteral("ls"), QStringLiteral(") ")));
}

void XtermRepeated(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("xterm -e "), QStringLiteral("ls"), {}));
}

void GdbRepeated(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("gdb --args "), QStringLiteral("ls"), {}));
}

// What every line costs at least: as many plain commands.
void PlainCommands(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("ls -la; "), QStringLiteral("ls"), {}));
}

} // namespace

BENCHMARK(PlainCommands)->Unit(benchmark::kMillisecond);
BENCHMARK(NotArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(DeepGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedSubshellsNotArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(XtermRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(GdbRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
