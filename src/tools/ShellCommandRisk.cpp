/*
 * Looks for risky actions in a shell command line and gives one sentence about what it found, or
 * nothing. The line is split into simple commands, and one Examination goes through them all,
 * setting a bit for each risk. For each command it checks the redirections, skips keywords and
 * assignments, unwraps programs such as sudo or env that run another command, and judges the
 * command it reaches by name and arguments. What find runs goes through the same steps again. Bits
 * are only added; reason() picks the first in the order of Risk.
 */
#include "tools/ShellCommandRisk.h"

#include "tools/ShellCommandParser.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bitset>

namespace kolvi {

namespace {

using Word = SimpleShellCommand::Word;
using Words = QList<Word>;

// In the order their texts take precedence.
enum Risk { deletes, removesFolder, administrator, disk, overwrites, erases, permissions, unreadable, riskCount };

// Indexed by Risk, so both lists must keep the same order. An entry missing here would still
// compile and leave a null pointer at the end.
const std::array<const char*, riskCount> reasons{
    "This command will permanently delete files.",
    "This command will remove a directory.",
    "This command runs with administrator privileges.",
    "This command modifies disk volumes or irreversibly erases data.",
    "This command will overwrite a file's contents using a shell redirect.",
    "This command will erase a file's contents.",
    "This command will recursively change file permissions.",
    "This command runs code that can't be checked before it runs.",
};

// The options of a command that runs another command given after them.
struct OptionGrammar {
    QString shortWithArgument; // letters whose option takes the next word when nothing follows in its cluster
    QStringList longWithArgument;
    // Words that stand between the options and the command, such as the duration in "timeout 5 rm
    // x".
    int operandsBeforeCommand = 0;
};

// Programs that run the text they are given as code.
struct Interpreter {
    QString codeLetters; // a cluster holding one of these gives the program text itself
    QString argumentLetters; // options that take the next word
    QString programLetters; // options whose argument names the program to run (python -m)
    QStringList codeOptions; // long options that give the program text
    QStringList longWithArgument;
    bool isShell = false; // "+o" options, and "-s" reads the program from standard input
};

struct Invocation {
    // Standard input comes from a pipe or a redirection.
    bool inputFed = false;
    // What find or xargs put in place of their data ("{}").
    QString placeholder;
};

bool isAssignment(const Word& word)
{
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\[[^]]*\\])?\\+?="));
    return assignment.match(word.text).hasMatch();
}

bool isNullDevice(const Word& word)
{
    return word.text == u"/dev/null";
}

// ">" and its kin replace what the target holds; ">>" appends, and ">&2" names a descriptor.
bool replacesContents(const SimpleShellCommand::Redirection& redirection)
{
    // "2", "2-" and "-" name, move or close a descriptor; with a target such as log.txt, ">&"
    // writes to a file.
    static const QRegularExpression descriptor(QStringLiteral("^[0-9]*-?$"));
    const QString& op = redirection.op;
    const bool replaces = op == u">" || op == u">|" || op == u"&>"
        || (op == u">&" && !descriptor.match(redirection.target.text).hasMatch());
    return replaces && !isNullDevice(redirection.target);
}

QString commandName(const QString& word)
{
    // "/usr/bin/RM" gives "rm". Without a slash lastIndexOf() returns -1, so mid(0) keeps the
    // whole word.
    return word.mid(word.lastIndexOf(u'/') + 1).toLower();
}

bool isShortCluster(const QString& text, bool plusToo = false)
{
    return text.size() > 1 && (text.startsWith(u'-') || (plusToo && text.startsWith(u'+'))) && !text.startsWith(u"--");
}

// Index of the first word after the options (and fixed operands) of the command at `at`.
qsizetype afterOptions(const Words& words, qsizetype at, const OptionGrammar& grammar)
{
    // In "timeout -s KILL 5 rm x" the "-s" takes KILL, "5" ends the options at index 3, and the
    // one fixed operand moves the result to 4, the index of rm. The result can lie past the end
    // when words are lacking, so callers must check it.
    qsizetype i = at + 1;
    while (i < words.size()) {
        const QString& text = words[i].text;
        if (text == u"--") {
            ++i;
            break;
        }
        if (!text.startsWith(u'-') || text.size() == 1)
            break;
        ++i;
        if (text.startsWith(u"--")) {
            if (!text.contains(u'=') && grammar.longWithArgument.contains(text.mid(2)))
                ++i;
            continue;
        }
        for (qsizetype k = 1; k < text.size(); ++k) {
            // The rest of a cluster after such a letter is its value: "-n5" is complete, while
            // "-n" takes the next word. Reading on would take letters of the value for options.
            if (grammar.shortWithArgument.contains(text[k])) {
                if (k == text.size() - 1)
                    ++i;
                break;
            }
        }
    }
    return i + grammar.operandsBeforeCommand;
}

std::optional<Interpreter> interpreterFor(const QString& name)
{
    static const QStringList shells{"sh",  "bash", "dash", "zsh",   "ksh",  "ksh93", "mksh", "pdksh",
                                    "ash", "yash", "posh", "rbash", "fish", "csh",   "tcsh"};
    if (shells.contains(name))
        return Interpreter{"c", "oO", {}, {"command"}, {"rcfile", "init-file"}, true};
    // Prefixes catch names with a version, such as python3.12.
    if (name.startsWith(u"python") || name.startsWith(u"pypy"))
        return Interpreter{"c", "WXQ", "m", {}, {}};
    if (name.startsWith(u"perl"))
        return Interpreter{"eE", "I", {}, {}, {}};
    if (name.startsWith(u"ruby"))
        return Interpreter{"e", "ICEr", {}, {}, {}};
    if (name == u"node" || name == u"nodejs")
        return Interpreter{"ep", "r", {}, {"eval", "print"}, {"require", "import"}};
    if (name.startsWith(u"php"))
        return Interpreter{"rRBE", "cdz", "f", {}, {}};
    if (name.startsWith(u"lua"))
        return Interpreter{"e", "l", {}, {}, {}};
    if (name == u"tclsh" || name == u"wish")
        return Interpreter{};
    return std::nullopt;
}

class Examination {
public:
    void examine(const SimpleShellCommand& command);
    std::optional<QString> reason() const;

private:
    void examineInvocation(const Words& words, qsizetype at, Invocation invocation);
    std::optional<qsizetype> wrappedCommand(const QString& name, const Words& words, qsizetype at,
                                            Invocation& invocation);
    void examineCommand(const QString& name, const Words& words, qsizetype at, const Invocation& invocation);
    void examineFind(const Words& words, qsizetype at);
    void examineInterpreter(const Interpreter& interpreter, const Words& words, qsizetype at,
                            const Invocation& invocation);

    std::bitset<riskCount> m_found;
};

void Examination::examine(const SimpleShellCommand& command)
{
    bool inputFed = command.inputFromPipe;
    for (const SimpleShellCommand::Redirection& redirection : command.redirections) {
        if (replacesContents(redirection))
            m_found.set(overwrites);
        inputFed = inputFed || redirection.op.startsWith(u'<');
    }
    const Words& words = command.words;
    qsizetype at = 0;
    while (at < words.size()) {
        const QString& text = words[at].text;
        // The function's name is skipped too, or it would be taken for the command. "time" is a
        // keyword but stays, since the table of wrappers knows its options.
        if (text == u"function")
            at += 2;
        else if ((ShellCommandParser::isKeyword(text) && text != u"time") || isAssignment(words[at]))
            ++at;
        else
            break;
    }
    examineInvocation(words, at, {inputFed, {}});
}

std::optional<QString> Examination::reason() const
{
    // For "sudo rm x" both administrator and deletes are set; deletes comes first in Risk, so its
    // sentence is given.
    for (int risk = 0; risk < riskCount; ++risk) {
        if (m_found.test(risk))
            return QString::fromUtf8(reasons[risk]);
    }
    return std::nullopt;
}

void Examination::examineInvocation(const Words& words, qsizetype at, Invocation invocation)
{
    if (at >= words.size())
        return;
    const Word& word = words[at];
    // Which program runs is known only once the shell has expanded the word, as in "$CMD x", or
    // find or xargs has put in its data. No rule can be picked by name, so the command counts as
    // unreadable; risks found in wrappers before it stay set.
    if (word.expands || word.globs
        || (!invocation.placeholder.isEmpty() && word.text.contains(invocation.placeholder))) {
        m_found.set(unreadable);
        return;
    }
    const QString name = commandName(word.text);
    // Wrappers can be nested: in "sudo env A=1 nice -n 5 rm x" the index goes from 0 to 1, 3 and
    // 6, where rm is judged. Each wrapper gives an index beyond its own, so the recursion ends.
    if (const std::optional<qsizetype> wrapped = wrappedCommand(name, words, at, invocation))
        examineInvocation(words, *wrapped, invocation);
    else
        examineCommand(name, words, at, invocation);
}

// The index of the command that the wrapper at `at` runs (past the end when it runs none); nothing
// when name is no wrapper.
std::optional<qsizetype> Examination::wrappedCommand(const QString& name, const Words& words, qsizetype at,
                                                     Invocation& invocation)
{
    static const QHash<QString, OptionGrammar> wrappers{
        {"env", {"uCS", {"unset", "chdir", "split-string"}}},
        {"nohup", {}},
        {"nice", {"n", {"adjustment"}}},
        {"ionice", {"cnpPu", {"class", "classdata", "pid", "pgid", "uid"}}},
        {"exec", {"a", {}}},
        {"command", {}},
        {"builtin", {}},
        {"timeout", {"sk", {"signal", "kill-after"}, 1}},
        {"stdbuf", {"ioe", {"input", "output", "error"}}},
        {"xargs", {"adEILnPs", {"arg-file", "delimiter", "max-args", "max-procs", "max-chars", "process-slot-var"}}},
        {"time", {"fo", {"format", "output"}}},
        {"busybox", {}},
        {"sudo",
         {"ugCDhprtTUR",
          {"user", "group", "close-from", "chdir", "host", "prompt", "role", "type", "command-timeout", "other-user",
           "chroot"}}},
        {"doas", {"uC", {}}},
        {"pkexec", {{}, {"user"}}},
    };
    const auto grammar = wrappers.constFind(name);
    if (grammar == wrappers.cend())
        return std::nullopt;
    qsizetype command = afterOptions(words, at, *grammar);
    const Words options = words.mid(at + 1, std::max<qsizetype>(0, std::min(command, words.size()) - at - 1));
    const auto hasOption = [&](QChar letter, const QString& longName) {
        return std::any_of(options.begin(), options.end(), [&](const Word& option) {
            return (isShortCluster(option.text) && option.text.contains(letter))
                || option.text == QStringLiteral("--") + longName
                || option.text.startsWith(QStringLiteral("--") + longName + u'=');
        });
    };

    if (name == u"sudo" || name == u"doas" || name == u"pkexec")
        m_found.set(administrator);
    if (name == u"env") {
        // The command is inside the option's string, which is not split here; the index past the
        // end stops the examination.
        if (hasOption(u'S', QStringLiteral("split-string"))) {
            m_found.set(unreadable);
            return words.size();
        }
        while (command < words.size() && isAssignment(words[command]))
            ++command;
    }
    if (name == u"command" && (hasOption(u'v', {}) || hasOption(u'V', {})))
        return words.size();
    if (name == u"xargs") {
        // The command reads nothing from xargs' input; that input becomes its arguments.
        invocation.inputFed = false;
        // Finds the text that xargs replaces by its input: "-I %" and "-I%" give "%", while "-i"
        // and "--replace" give "{}". A command name that holds this text is known only when xargs
        // runs.
        for (qsizetype k = 0; k < options.size(); ++k) {
            const QString& text = options[k].text;
            if (text == u"-I" || text == u"--replace")
                invocation.placeholder = text == u"-I" ? options.value(k + 1).text : QStringLiteral("{}");
            else if (text.startsWith(u"-I") || text.startsWith(u"-i"))
                invocation.placeholder = text.size() > 2 ? text.mid(2) : QStringLiteral("{}");
            else if (text.startsWith(u"--replace="))
                invocation.placeholder = text.section(u'=', 1);
        }
    }
    return command;
}

void Examination::examineCommand(const QString& name, const Words& words, qsizetype at, const Invocation& invocation)
{
    static const QStringList disks{"dd", "mke2fs", "wipefs", "blkdiscard", "shred", "diskutil"};
    static const QStringList permissionChanges{"chmod", "chown", "chgrp"};
    static const QStringList unreadableCode{"eval", "source", "."};
    const Words arguments = words.mid(at + 1);
    const auto anyArgument = [&](const auto& test) { return std::any_of(arguments.begin(), arguments.end(), test); };

    // One branch judges each name. "mv x /dev/null" counts as deleting. For cp the last argument,
    // the target, is left out of the search: "cp /dev/null f" empties f, while "cp f /dev/null"
    // only reads it.
    if (name == u"rm" || name == u"unlink" || (name == u"mv" && anyArgument(isNullDevice)))
        m_found.set(deletes);
    else if (name == u"rmdir")
        m_found.set(removesFolder);
    else if (name == u"su" || name == u"sudoedit")
        m_found.set(administrator);
    else if (disks.contains(name) || name.startsWith(u"mkfs"))
        m_found.set(disk);
    else if (name == u"truncate"
             || (name == u"cp"
                 && std::any_of(arguments.begin(), arguments.end() - std::min<qsizetype>(1, arguments.size()),
                                isNullDevice)))
        m_found.set(erases);
    else if (permissionChanges.contains(name)) {
        // After "--" a word such as "-R" is a file name, so the search ends there. Without a
        // recursive option the change is not reported.
        const auto optionsEnd =
            std::find_if(arguments.begin(), arguments.end(), [](const Word& w) { return w.text == u"--"; });
        if (std::any_of(arguments.begin(), optionsEnd, [](const Word& w) {
                return w.text == u"--recursive" || (isShortCluster(w.text) && w.text.contains(u'R'));
            }))
            m_found.set(permissions);
    } else if (name == u"find")
        examineFind(words, at);
    else if (unreadableCode.contains(name))
        m_found.set(unreadable);
    else if (name == u"trap") {
        // trap ACTION SIGNAL… runs ACTION later; "-" and "" only reset or ignore.
        const bool setsAction =
            arguments.size() >= 2 && !arguments[0].text.startsWith(u'-') && !arguments[0].text.isEmpty();
        if (setsAction)
            m_found.set(unreadable);
    } else if (const std::optional<Interpreter> interpreter = interpreterFor(name))
        examineInterpreter(*interpreter, words, at, invocation);
}

void Examination::examineFind(const Words& words, qsizetype at)
{
    static const QStringList actions{"-exec", "-execdir", "-ok", "-okdir"};
    for (qsizetype k = at + 1; k < words.size(); ++k) {
        if (words[k].text == u"-delete")
            m_found.set(deletes);
        if (!actions.contains(words[k].text))
            continue;
        // In "find . -exec rm {} ;" the action is at 2 and ";" at 5, so "rm {}" is examined as a
        // command of its own. The walk goes on after the end mark, where another action or
        // "-delete" may follow.
        qsizetype end = k + 1;
        while (end < words.size() && words[end].text != u";" && words[end].text != u"+")
            ++end;
        examineInvocation(words.mid(k + 1, end - k - 1), 0, {false, QStringLiteral("{}")});
        k = end;
    }
}

void Examination::examineInterpreter(const Interpreter& interpreter, const Words& words, qsizetype at,
                                     const Invocation& invocation)
{
    bool readsInput = false;
    bool namesProgram = false;
    qsizetype k = at + 1;
    // Ends at the first word that is no option, which is then the program file, or once a letter
    // such as python's "m" has named the program. In "bash -eo pipefail -c x" the "o" takes
    // pipefail, so "-c" is still reached and makes the command unreadable.
    for (; k < words.size() && !namesProgram; ++k) {
        const QString& text = words[k].text;
        if (text == u"--") {
            ++k;
            break;
        }
        if (text.startsWith(u"--")) {
            const QString option = text.mid(2).section(u'=', 0, 0);
            if (interpreter.codeOptions.contains(option)) {
                m_found.set(unreadable);
                return;
            }
            if (!text.contains(u'=') && interpreter.longWithArgument.contains(option))
                ++k;
            continue;
        }
        if (!isShortCluster(text, interpreter.isShell))
            break;
        for (qsizetype letter = 1; letter < text.size(); ++letter) {
            const QChar c = text[letter];
            if (interpreter.codeLetters.contains(c)) {
                m_found.set(unreadable);
                return;
            }
            readsInput = readsInput || (interpreter.isShell && c == u's');
            namesProgram = interpreter.programLetters.contains(c);
            // What follows such a letter is its value and must not be read as letters: in "ruby
            // -rset a.rb" the "e" of set would pass for the option that gives code.
            if (namesProgram || interpreter.argumentLetters.contains(c)) {
                if (letter == text.size() - 1)
                    ++k;
                break;
            }
        }
    }
    // "-" stands for standard input, so it is no program. Without a program the input decides:
    // "sh" at the end of a pipe is unreadable, while a bare "sh" sets nothing. With "-s" a shell
    // reads its input even when a word follows, as in "sh -s a".
    const bool hasProgram = namesProgram || (k < words.size() && words[k].text != u"-");
    // A program file that the shell substitutes, as <(…) does, gets its contents only at run time.
    // namesProgram is tested before words[k] because k may then lie past the end, as after "python
    // -m x".
    if (hasProgram && !namesProgram && words[k].substitutes)
        m_found.set(unreadable);
    else if ((!hasProgram || readsInput) && invocation.inputFed)
        m_found.set(unreadable);
}

} // namespace

std::optional<QString> ShellCommandRisk::reason(const QString& command)
{
    // Commands inside $(…) come out of the parser as their own, so "echo $(rm x)" is reported for
    // its rm. No reason means just that no rule matched.
    Examination examination;
    for (const SimpleShellCommand& simple : ShellCommandParser::parse(command))
        examination.examine(simple);
    return examination.reason();
}

} // namespace kolvi
