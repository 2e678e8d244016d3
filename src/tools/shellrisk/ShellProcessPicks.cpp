#include "tools/shellrisk/ShellProcessPicks.h"

#include <QRegularExpression>

#include <algorithm>

namespace kolvi {

namespace {

using Word = ShellArguments::Word;

// A pattern of programs' names that every name matches.
bool matchesEveryName(const Word& pattern)
{
    const QRegularExpression expression(pattern.text);
    if (pattern.expands || !expression.isValid())
        return false;
    const QStringList names{"a", "Z", "0", "_", "x-y"};
    return std::all_of(names.begin(), names.end(),
                       [&](const QString& name) { return expression.match(name).hasMatch(); });
}

bool isLetters(const QString& word)
{
    return !word.isEmpty()
        && std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
}

} // namespace

bool ShellProcessPicks::picksEveryProgram(const ShellPrograms::Program& program, const ShellArguments& parsed)
{
    static const QStringList selections{"-u",       "--euid", "-U",        "--uid", "--user",   "-G", "--group",   "-g",
                                        "--pgroup", "-s",     "--session", "-P",    "--parent", "-t", "--terminal"};
    const ShellArguments::Words& patterns = parsed.operands();
    if (patterns.isEmpty())
        return parsed.has(selections);
    if (!program.patternsWith.isEmpty() && !parsed.has(program.patternsWith))
        return false;
    return std::any_of(patterns.begin(), patterns.end(), matchesEveryName);
}

bool ShellProcessPicks::listsEveryProgram(const ShellArguments& parsed)
{
    static const QStringList every{"-e",      "-A", "-a",     "-d",     "-N",   "--deselect", "-x",
                                   "-u",      "-U", "--user", "--User", "-g",   "-G",         "--group",
                                   "--Group", "-s", "--sid",  "-t",     "--tty"};
    static const QStringList named{"-C", "-p", "--pid", "-q", "--quick-pid", "--ppid"};
    static const QRegularExpression numbers(QStringLiteral("^[0-9][0-9,]*$"));
    bool lists = parsed.has(every);
    bool names = parsed.has(named);
    const ShellArguments::Words& operands = parsed.operands();
    // BSD's options come without a dash, as the first word; the other words are numbers of programs.
    for (qsizetype k = 0; k < operands.size(); ++k) {
        const QString& word = operands[k].text;
        if (k == 0 && isLetters(word)) {
            lists = lists || word.contains(u'a') || word.contains(u'x') || word.contains(u'U');
            names = names || word.contains(u'p') || word.contains(u'q');
        } else if (numbers.match(word).hasMatch()) {
            names = true;
        }
    }
    return lists && !names;
}

} // namespace kolvi
