#include "tools/shellrisk/ShellCommandRisk.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace kolvi;

namespace {

// The longest line the agent's shell takes (bash takes no longer argument), which every shape must
// be judged within 100 ms at.
constexpr qsizetype lineLength = qsizetype{128} * 1024 - 1;

// A line of that length: `opening` repeated, `middle`, then `closing` as often as `opening`, so that
// every opening is closed.
QString longLine(const QString& opening, const QString& middle, const QString& closing)
{
    const qsizetype count = (lineLength - middle.size()) / (opening.size() + closing.size());
    return opening.repeated(count) + middle + closing.repeated(count);
}

// A command and one path made of `part` repeated to that length.
QString longPath(const QString& command, const QString& part)
{
    return command + part.repeated((lineLength - command.size()) / part.size());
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

// Paths of many parts that begin with a dot, each of which may name a protected place.
void DottedPathParts(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("cat ~"), QStringLiteral("/.a")));
}

// One path part as long as the line.
void LongPathPart(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("cat ~/."), QStringLiteral("a")));
}

// A secret folder named inside itself, part after part.
void SecretFolderRepeated(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("cat ~"), QStringLiteral("/.ssh")));
}

// Entries of a secret folder that hold no secret, each named again inside the last.
void SecretFolderEntries(benchmark::State& state)
{
    QString line = QStringLiteral("cat ~");
    for (int entry = 0; line.size() < lineLength - 16; ++entry)
        line += QStringLiteral("/.ssh/%1.pub").arg(entry);
    judge(state, line);
}

// Arithmetic whose subscripts hold arithmetic, each inside the last.
void NestedSubscripts(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("echo $((a[$(("), QStringLiteral("1"), QStringLiteral("))]))")));
}

// Names with subscripts given to the builtins that evaluate them.
void DeclaredSubscripts(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("declare 'a[b[c[1]]]=1' "), {}, {}));
}

// One path part holding a word that names a key, as long as the line.
void KeyInPathPart(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("cat /tmp/"), QStringLiteral("key")));
}

void PrivateInPathPart(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("cat /tmp/"), QStringLiteral("private")));
}

// find's actions running find, each inside the last.
void NestedFindExec(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("find . -exec "), QStringLiteral("ls"), {}));
}

// Programs that join their words into a line for a shell, each running the next.
void NestedSsh(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("ssh h "), QStringLiteral("ls"), {}));
}

void NestedWatch(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("watch "), QStringLiteral("ls"), {}));
}

// One program given as many operands as the line holds.
void ChmodOperands(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("chmod 644"), QStringLiteral(" ~/a")));
}

void CopyOperands(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("cp -t ~/b"), QStringLiteral(" ~/a")));
}

void UnknownProgramWords(benchmark::State& state)
{
    judge(state, longPath(QStringLiteral("frobnicate"), QStringLiteral(" --a=b,c")));
}

// Here-documents opened one after another on one line, their bodies after it.
void HereDocuments(benchmark::State& state)
{
    const qsizetype count = (lineLength - 1) / 13;
    judge(state, QStringLiteral("cat <<E; ").repeated(count) + u'\n' + QStringLiteral("x\nE\n").repeated(count));
}

// Statements handed to a database client, read one by one.
void DatabaseStatements(benchmark::State& state)
{
    const QString statement = QStringLiteral("DELETE FROM t WHERE a = 1; ");
    judge(state, QStringLiteral("psql -c '") + statement.repeated((lineLength - 10) / statement.size()) + u'\'');
}

// Statements printed into a database client through a pipeline of printing commands, each of which
// hands its text to the next.
void PipedStatements(benchmark::State& state)
{
    judge(state, longLine(QStringLiteral("echo 'DELETE FROM t WHERE a = 1;' | "), QStringLiteral("psql"), {}));
}

// Patterns of programs' names, each a pattern of its own, and one long pattern whose picks are ended.
void KillPatterns(benchmark::State& state)
{
    QString line = QStringLiteral("killall -r");
    for (int k = 0; line.size() < lineLength - 16; ++k)
        line += QStringLiteral(" q%1z.").arg(k);
    judge(state, line);
}

void LongKillPattern(benchmark::State& state)
{
    const QString alternatives = QStringLiteral("x|").repeated((lineLength - 32) / 2);
    judge(state, QStringLiteral("pgrep '") + alternatives + QStringLiteral("x' | xargs kill"));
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
BENCHMARK(DottedPathParts)->Unit(benchmark::kMillisecond);
BENCHMARK(LongPathPart)->Unit(benchmark::kMillisecond);
BENCHMARK(SecretFolderRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(SecretFolderEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedSubscripts)->Unit(benchmark::kMillisecond);
BENCHMARK(DeclaredSubscripts)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyInPathPart)->Unit(benchmark::kMillisecond);
BENCHMARK(PrivateInPathPart)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedFindExec)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedSsh)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedWatch)->Unit(benchmark::kMillisecond);
BENCHMARK(ChmodOperands)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyOperands)->Unit(benchmark::kMillisecond);
BENCHMARK(UnknownProgramWords)->Unit(benchmark::kMillisecond);
BENCHMARK(HereDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(DatabaseStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(PipedStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(KillPatterns)->Unit(benchmark::kMillisecond);
BENCHMARK(LongKillPattern)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
