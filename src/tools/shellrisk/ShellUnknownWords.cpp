#include "tools/shellrisk/ShellUnknownWords.h"

#include "tools/shellrisk/ShellInterpreters.h"
#include "tools/shellrisk/ShellPaths.h"
#include "tools/shellrisk/ShellPrograms.h"
#include "tools/shellrisk/ShellWrappers.h"

#include <QList>
#include <QStringView>

namespace kolvi {

namespace {

// Characters between the names of a word; those of the second kind begin a command in a line, or in
// an option's value ("--exec=CMD").
bool separates(QChar c)
{
    static const QStringView separators = u" \t\r\n;&|()<>'\"=,:@`";
    return separators.contains(c);
}

bool beginsCommand(QChar c)
{
    static const QStringView beginnings = u"\n;&|(`=";
    return beginnings.contains(c);
}

struct Name {
    QStringView text;
    bool commandPosition = false; // first in the word, or after what begins a command
    bool hasWords = false; // words of its own follow before the next command
};

QList<Name> namesIn(QStringView word)
{
    QList<Name> names;
    bool atCommand = true;
    qsizetype at = 0;
    while (at < word.size()) {
        const QChar c = word.at(at);
        if (separates(c)) {
            atCommand = atCommand || beginsCommand(c);
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < word.size() && !separates(word.at(end)))
            ++end;
        if (!atCommand && !names.isEmpty())
            names.last().hasWords = true;
        names.append({word.sliced(at, end - at), atCommand});
        atCommand = false;
        at = end;
    }
    return names;
}

QString commandName(QStringView path)
{
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

// A program that deletes, erases or runs as the administrator whatever its words, or runs code.
bool isRiskyProgram(const QString& name, const Name& named)
{
    if (const ShellPrograms::Program* program = ShellPrograms::find(name); program && program->effect)
        return !program->builtin || (named.commandPosition && named.hasWords);
    if (const ShellWrappers::Grammar* grammar = ShellWrappers::find(name); grammar && grammar->administrator)
        return true;
    const ShellInterpreters::Language* language = ShellInterpreters::find(name);
    return language && (language->operandIsProgram || language->shellOptions);
}

} // namespace

bool ShellUnknownWords::mayRunRisky(const QString& word)
{
    if (ShellPaths::runsLater(word))
        return true;
    const QList<Name> names = namesIn(word);
    for (const Name& name : names) {
        if (name.text.startsWith(u'-'))
            continue;
        const QString text = name.text.toString();
        if (isRiskyProgram(commandName(name.text), name) || ShellPaths::runsLater(text))
            return true;
    }
    return false;
}

} // namespace kolvi
