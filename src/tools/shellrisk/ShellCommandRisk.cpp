#include "tools/shellrisk/ShellCommandRisk.h"

#include "tools/shellrisk/ShellArguments.h"
#include "tools/shellrisk/ShellCommandParser.h"
#include "tools/shellrisk/ShellInlineCode.h"
#include "tools/shellrisk/ShellInterpreters.h"
#include "tools/shellrisk/ShellPaths.h"
#include "tools/shellrisk/ShellPrograms.h"
#include "tools/shellrisk/ShellWrappers.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bitset>

namespace kolvi {

namespace {

using Word = SimpleShellCommand::Word;
using Words = QList<Word>;
using Language = ShellInterpreters::Language;
using Grammar = ShellWrappers::Grammar;
using Program = ShellPrograms::Program;

// In the order of ShellEffect.
const std::array<const char*, shellEffectCount> reasons{
    "This command will permanently delete files.",
    "This command will remove a directory.",
    "This command runs with administrator privileges.",
    "This command modifies disk volumes or irreversibly erases data.",
    "This command will overwrite a file's contents using a shell redirect.",
    "This command will erase a file's contents.",
    "This command will recursively change file permissions.",
    "This command takes away your own access to your home folder.",
    "This command discards commits or changes that git can't bring back.",
    "This command ends your session or all your programs, and unsaved work in them is lost.",
    "This command reads your private keys or saved passwords.",
    "This command runs code that can't be checked before it runs.",
};

// How deep code handed to a shell or a wrapper is followed: real commands nest two or three.
constexpr int examinationLimit = 16;

struct Invocation {
    // Standard input comes from a pipe or a redirection.
    bool inputFed = false;
    // What find, xargs or parallel put in place of their data ("{}").
    QString placeholder;
    // It runs once for every file of a listing (find -exec, xargs): a change of mode reaches them all.
    bool overEveryFile = false;
};

// Where a wrapper's options end, and what they give it to run.
struct WrapperScan {
    qsizetype command = 0;
    Words lines;
    // Lines given data on their standard input (tar --to-command): a program there that reads its
    // code from its input runs the data.
    Words fedLines;
    bool runsNothing = false;
    // An option said the remaining words are the command (xterm -e, gdb --args).
    bool commandGiven = false;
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

bool isOption(const Word& word)
{
    return word.text.size() > 1 && word.text.startsWith(u'-');
}

bool isShortCluster(const QString& text)
{
    return text.size() > 1 && text.startsWith(u'-') && !text.startsWith(u"--");
}

bool hasOption(const Words& arguments, QChar letter, const QString& longName)
{
    return std::any_of(arguments.begin(), arguments.end(), [&](const Word& word) {
        return (!letter.isNull() && isShortCluster(word.text) && word.text.contains(letter))
            || (!longName.isEmpty()
                && (word.text == QStringLiteral("--") + longName
                    || word.text.startsWith(QStringLiteral("--") + longName + u'=')));
    });
}

// The words that are no options, up to the end or a "--" after which all are.
Words operands(const Words& arguments)
{
    Words found;
    bool optionsEnded = false;
    for (const Word& word : arguments) {
        if (!optionsEnded && word.text == u"--")
            optionsEnded = true;
        else if (optionsEnded || !isOption(word))
            found.append(word);
    }
    return found;
}

// The argument of the option at `k`: what follows "=" or the letter, else the next word.
std::optional<Word> optionValue(const Words& words, qsizetype& k, qsizetype valueStart)
{
    const QString& text = words[k].text;
    if (valueStart < text.size()) {
        Word value = words[k];
        value.text = text.mid(valueStart);
        return value;
    }
    if (k + 1 >= words.size())
        return std::nullopt;
    return words[++k];
}

// ">" and its kin replace what the target holds; ">>" appends, and ">&2" names a descriptor. "1<>"
// opens the file for output without cutting it, so what is written lands over what it held.
bool replacesContents(const SimpleShellCommand::Redirection& redirection)
{
    static const QRegularExpression descriptor(QStringLiteral("^[0-9]*-?$"));
    const QString& op = redirection.op;
    return op == u">" || op == u">|" || op == u"&>"
        || (op == u">&" && !descriptor.match(redirection.target.text).hasMatch())
        || (op == u"<>" && !redirection.descriptor.isEmpty() && redirection.descriptor != u"0");
}

bool writes(const SimpleShellCommand::Redirection& redirection)
{
    return replacesContents(redirection) || redirection.op == u">>" || redirection.op == u"&>>"
        || redirection.op == u"<>";
}

QString commandName(const QString& word)
{
    return word.mid(word.lastIndexOf(u'/') + 1);
}

bool isBlockDevice(const QString& path)
{
    static const QRegularExpression device(QStringLiteral("^/dev/(sd|hd|vd|xvd|nvme|mmcblk|loop|dm-|md|disk/)"));
    return device.match(path).hasMatch();
}

// A setting of git's whose value it runs, or that brings in settings from elsewhere.
bool gitSettingRunsCommand(const QString& key)
{
    static const QRegularExpression runs(QStringLiteral(
        "^(core\\.(hookspath|fsmonitor|sshcommand|pager|editor|askpass|gitproxy)|sequence\\.editor|include\\.path"
        "|includeif\\..*|pager\\..*|credential\\.(.*\\.)?helper|gpg\\.(.*\\.)?program|diff\\..*\\.(command|textconv)"
        "|merge\\..*\\.driver|filter\\..*\\.(clean|smudge|process)|uploadpack\\.packobjectshook"
        "|remote\\..*\\.(uploadpack|receivepack|vcs)|protocol\\..*allow|(web|browser\\..*)\\.(browser|cmd|path)"
        "|(difftool|mergetool|man)\\..*\\.(cmd|path)|sendemail\\..*|core\\.alternaterefscommand)$"));
    return runs.match(key.toLower()).hasMatch();
}

// A program that deletes, erases or runs as the administrator whatever its words, or runs code.
bool isRiskyProgram(const QString& name)
{
    if (const ShellPrograms::Program* program = ShellPrograms::find(name); program && program->effect)
        return true;
    if (const Grammar* grammar = ShellWrappers::find(name); grammar && grammar->administrator)
        return true;
    const std::optional<Language> language = ShellInterpreters::find(name);
    return language && (language->operandIsProgram || language->shellOptions);
}

// A row that judges the program by its name alone, so that its words need no reading.
bool saysNothingOfWords(const Program& program)
{
    return program.harmlessWith.isEmpty() && program.options.isEmpty() && program.operands.isEmpty()
        && program.words.isEmpty() && !program.overEveryFile && !program.nullOperand
        && program.written == ShellPrograms::Written::none && program.outputs.isEmpty() && program.writtenKey.isEmpty()
        && !program.savesUrls && program.savesUrlsWith.isEmpty() && program.code.isEmpty()
        && program.shellPrefixes.isEmpty() && !program.unpacks && program.unpacksWith.isEmpty() && !program.lockingMode;
}

// A mode chmod is given that leaves the owner unable to list or enter the home folder it is given.
bool locksOwnerOut(const ShellArguments& parsed)
{
    static const QRegularExpression numeric(QStringLiteral("^[0-7]{1,4}$"));
    static const QRegularExpression clause(QStringLiteral("^([ugoa]*)([-+=])([rwxXst]*)$"));
    const Words& operands = parsed.operands();
    // A mode such as "-x" reads as an option.
    QString mode = operands.value(0).text;
    qsizetype files = 1;
    for (const ShellArguments::Option& option : parsed.options()) {
        if (QStringLiteral("rwxXst").contains(option.spelling.back()) && option.spelling.size() == 2) {
            mode = u'-' + option.spelling.back();
            files = 0;
        }
    }
    if (!std::any_of(operands.begin() + std::min(files, operands.size()), operands.end(),
                     [](const Word& file) { return ShellPaths::isHomeFolder(file.text); }))
        return false;
    if (numeric.match(mode).hasMatch()) {
        const int owner = mode.size() >= 3 ? mode.at(mode.size() - 3).digitValue() : 0;
        return (owner & 5) != 5;
    }
    for (const QString& part : mode.split(u',')) {
        const QRegularExpressionMatch match = clause.match(part);
        const QString who = match.captured(1);
        const QString granted = match.captured(3);
        const bool owner = who.isEmpty() || who.contains(u'u') || who.contains(u'a');
        const bool keepsBoth = granted.contains(u'r') && granted.contains(u'x');
        const bool removesOne = granted.contains(u'r') || granted.contains(u'x');
        if (match.hasMatch() && owner
            && ((match.captured(2) == u"-" && removesOne) || (match.captured(2) == u"=" && !keepsBoth)))
            return true;
    }
    return false;
}

// The value of each of compgen's options, which all take one.
QList<std::pair<QChar, Word>> compgenOptions(const Words& arguments)
{
    QList<std::pair<QChar, Word>> options;
    for (qsizetype k = 0; k < arguments.size() && isShortCluster(arguments[k].text); ++k) {
        const QString& text = arguments[k].text;
        for (qsizetype letter = 1; letter < text.size(); ++letter) {
            if (!QStringLiteral("oAGWFCXPS").contains(text[letter]))
                continue;
            const QChar option = text[letter];
            if (const std::optional<Word> value = optionValue(arguments, k, letter + 1))
                options.append({option, *value});
            break;
        }
    }
    return options;
}

// compgen -F runs a shell function, and expands its -W word list, substitutions and all.
bool compgenRunsHiddenCode(const Words& arguments)
{
    const QList<std::pair<QChar, Word>> options = compgenOptions(arguments);
    return std::any_of(options.begin(), options.end(), [](const std::pair<QChar, Word>& option) {
        return option.first == u'F'
            || (option.first == u'W' && (option.second.text.contains(u'$') || option.second.text.contains(u'`')));
    });
}

class Examination {
public:
    void examineLine(const QString& line);
    std::optional<QString> reason() const;

private:
    // Counts how deep the examination follows code handed on; past the limit it reads no further.
    class Deeper {
    public:
        explicit Deeper(Examination& examination) : m_examination(examination)
        {
            m_tooDeep = ++m_examination.m_depth > examinationLimit;
            if (m_tooDeep)
                m_examination.note(ShellEffect::unreadable);
        }
        ~Deeper() { --m_examination.m_depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
        bool tooDeep() const { return m_tooDeep; }

    private:
        Examination& m_examination;
        bool m_tooDeep = false;
    };

    void examine(const SimpleShellCommand& command);
    void examineCode(const Word& code);
    void examineFedCode(const Word& code);
    void examineWordsAsCode(const Words& words);
    void examineAssignment(const Word& word);
    void examineInvocation(const Words& words, qsizetype at, Invocation invocation);
    std::optional<qsizetype> examineWrapper(const QString& name, const Grammar& grammar, const Words& words,
                                            qsizetype at, Invocation& invocation);
    WrapperScan scanWrapper(const Grammar& grammar, const Words& words, qsizetype at) const;
    bool scanOption(const Grammar& grammar, const Words& words, qsizetype& i, WrapperScan& scan) const;
    qsizetype scanDashlessCluster(const Grammar& grammar, const Words& words, qsizetype at, WrapperScan& scan) const;
    bool reachesUsersFiles(const Grammar& grammar, const Words& options) const;
    qsizetype afterEnvironment(const Words& words, qsizetype at);
    void examineCommand(const QString& name, const Words& words, qsizetype at, const Invocation& invocation);
    void examineProgram(const Program& program, const Words& arguments, const Invocation& invocation);
    void examineUnknown(const Words& arguments);
    void examineWrittenOperands(const Program& program, const ShellArguments& parsed);
    void examineBuiltin(const QString& name, const Words& arguments);
    void examineCompgenCommand(const Words& arguments);
    void examineFind(const Words& words, qsizetype at);
    void examineGit(const Words& arguments);
    void examineSed(const Words& arguments);
    void examineAwk(const Words& arguments);
    void examineInterpreter(const Language& language, const Words& words, qsizetype at, const Invocation& invocation);
    void examineProgramFile(const Word& file);
    void examineSshSettings(const Words& options);

    void note(ShellEffect effect) { m_found.set(static_cast<int>(effect)); }
    void noteWrite(const Word& target, std::optional<ShellEffect> replacing = std::nullopt);
    bool isUnseenProgram(const Word& word, bool searched = false) const;

    std::bitset<shellEffectCount> m_found;
    QSet<QString> m_written;
    bool m_unpacks = false; // an archive is unpacked: where its files went can't be read
    int m_depth = 0;
};

void Examination::examineLine(const QString& line)
{
    const Deeper deeper(*this);
    if (deeper.tooDeep())
        return;
    const ShellCommandParser::Result parsed = ShellCommandParser::parse(line);
    if (!parsed.complete || parsed.expandsPrompt || parsed.evaluatesUnseenValue)
        note(ShellEffect::unreadable);
    for (const Word& assignment : parsed.unseenAssignments)
        examineAssignment(assignment);
    for (const SimpleShellCommand& command : parsed.commands)
        examine(command);
}

std::optional<QString> Examination::reason() const
{
    for (int risk = 0; risk < shellEffectCount; ++risk) {
        if (m_found.test(risk))
            return QString::fromUtf8(reasons[risk]);
    }
    return std::nullopt;
}

void Examination::examine(const SimpleShellCommand& command)
{
    bool inputFed = command.inputFromPipe;
    for (const SimpleShellCommand::Redirection& redirection : command.redirections) {
        if (writes(redirection))
            noteWrite(redirection.target,
                      replacesContents(redirection) ? std::optional(ShellEffect::overwrites) : std::nullopt);
        else if (ShellPaths::holdsSecrets(redirection.target.text))
            note(ShellEffect::secrets);
        inputFed = inputFed || redirection.op.startsWith(u'<');
    }
    const Words& words = command.words;
    qsizetype at = 0;
    while (at < words.size()) {
        const QString& text = words[at].text;
        if (text == u"function") {
            at += 2;
        } else if (ShellCommandParser::isKeyword(text) && text != u"time") {
            ++at;
        } else if (isAssignment(words[at])) {
            examineAssignment(words[at]);
            ++at;
        } else {
            break;
        }
    }
    examineInvocation(words, at, {inputFed, {}, false});
}

// Words a program joins into one line for a shell (ssh, parallel, git submodule foreach).
void Examination::examineWordsAsCode(const Words& words)
{
    QStringList texts;
    bool expands = false;
    for (const Word& word : words) {
        texts.append(word.text);
        expands = expands || word.expands;
    }
    examineCode({texts.join(u' '), false, expands});
}

void Examination::examineFedCode(const Word& code)
{
    examineCode(code);
    const QList<SimpleShellCommand> commands = ShellCommandParser::parse(code.text).commands;
    if (std::any_of(commands.begin(), commands.end(), [](const SimpleShellCommand& command) {
            const std::optional<Language> language = ShellInterpreters::find(commandName(command.words.value(0).text));
            return language && language->readsInput;
        }))
        note(ShellEffect::unreadable);
}

// Code the line hands to a shell: read as the line itself is, unless the outer shell fills it in.
void Examination::examineCode(const Word& code)
{
    if (code.expands)
        note(ShellEffect::unreadable);
    else
        examineLine(code.text);
}

void Examination::examineAssignment(const Word& word)
{
    // Variables whose value the shell, the loader or git runs, or that switch on what runs code.
    static const QSet<QString> runsValue{"BASH_ENV",
                                         "ENV",
                                         "PROMPT_COMMAND",
                                         "PS0",
                                         "PS4",
                                         "SHELLOPTS",
                                         "BASHOPTS",
                                         "LD_PRELOAD",
                                         "LD_AUDIT",
                                         "GIT_EXEC_PATH",
                                         "GIT_CONFIG_PARAMETERS",
                                         "GIT_CONFIG_COUNT",
                                         "GIT_CONFIG_GLOBAL",
                                         "GIT_CONFIG_SYSTEM",
                                         "GIT_TEMPLATE_DIR"};
    // Variables that name a command line some program runs.
    static const QSet<QString> commandValue{
        "PAGER",           "GIT_PAGER",        "MANPAGER",          "SYSTEMD_PAGER",
        "EDITOR",          "VISUAL",           "GIT_EDITOR",        "GIT_SEQUENCE_EDITOR",
        "GIT_SSH_COMMAND", "GIT_SSH",          "GIT_EXTERNAL_DIFF", "GIT_ASKPASS",
        "SSH_ASKPASS",     "SUDO_ASKPASS",     "LESSOPEN",          "LESSCLOSE",
        "BROWSER",         "GIT_PROXY_COMMAND"};
    const qsizetype equals = word.text.indexOf(u'=');
    QString name = word.text.left(equals);
    name = name.left(name.indexOf(u'[')).remove(u'+');
    Word value = word;
    value.text = word.text.mid(equals + 1);
    if (runsValue.contains(name) || name.startsWith(QStringLiteral("BASH_FUNC_")))
        note(ShellEffect::unreadable);
    else if (commandValue.contains(name))
        examineCode(value);
}

bool Examination::isUnseenProgram(const Word& word, bool searched) const
{
    // An archive unpacked by the same line may have put any file outside the system's folders;
    // a command word without a slash is searched for in those.
    static const QRegularExpression system(QStringLiteral("^/(usr|bin|sbin|lib|lib64|etc)/"));
    const bool unpacked = m_unpacks && !(searched && !word.text.contains(u'/')) && !system.match(word.text).hasMatch();
    return word.substitutes || unpacked || ShellPaths::isStream(word.text)
        || m_written.contains(ShellPaths::normalized(word.text));
}

void Examination::noteWrite(const Word& target, std::optional<ShellEffect> replacing)
{
    if (isNullDevice(target) || target.text == u"-" || target.text.startsWith(QStringLiteral("/dev/std")))
        return;
    m_written.insert(ShellPaths::normalized(target.text));
    if (ShellPaths::runsLater(target.text))
        note(ShellEffect::unreadable);
    if (isBlockDevice(target.text))
        note(ShellEffect::disk);
    else if (replacing)
        note(*replacing);
}

void Examination::examineInvocation(const Words& words, qsizetype at, Invocation invocation)
{
    const Deeper deeper(*this);
    if (deeper.tooDeep())
        return;
    while (at < words.size()) {
        const Word& word = words[at];
        if (word.expands || word.globs || isUnseenProgram(word, true)
            || (!invocation.placeholder.isEmpty() && word.text.contains(invocation.placeholder))) {
            note(ShellEffect::unreadable);
            return;
        }
        const QString name = commandName(word.text);
        if (name == u"env") {
            at = afterEnvironment(words, at);
            continue;
        }
        const Grammar* grammar = ShellWrappers::find(name);
        if (!grammar) {
            examineCommand(name, words, at, invocation);
            return;
        }
        const std::optional<qsizetype> wrapped = examineWrapper(name, *grammar, words, at, invocation);
        if (!wrapped)
            return;
        at = *wrapped;
    }
}

// The index of the command env runs, past its options and the variables it sets.
qsizetype Examination::afterEnvironment(const Words& words, qsizetype at)
{
    const Grammar& grammar = *ShellWrappers::find(QStringLiteral("env"));
    qsizetype command = scanWrapper(grammar, words, at).command;
    if (hasOption(words.mid(at + 1, command - at - 1), u'S', QStringLiteral("split-string"))) {
        note(ShellEffect::unreadable);
        return words.size();
    }
    // Before its command, "-" is -i and every word holding "=" a variable it sets, whatever its name.
    for (; command < words.size() && (words[command].text == u"-" || words[command].text.contains(u'=')); ++command) {
        if (words[command].text.contains(u'='))
            examineAssignment(words[command]);
    }
    return command;
}

WrapperScan Examination::scanWrapper(const Grammar& grammar, const Words& words, qsizetype at) const
{
    WrapperScan scan;
    qsizetype i = at + 1;
    if (!grammar.subcommands.isEmpty()) {
        while (i < words.size() && isOption(words[i]))
            ++i;
        if (i >= words.size() || !grammar.subcommands.contains(words[i].text)) {
            scan.runsNothing = true;
            return scan;
        }
        ++i;
    }
    if (grammar.dashlessFirst && i < words.size() && !isOption(words[i]))
        i = scanDashlessCluster(grammar, words, i, scan);
    // A program that runs nothing itself reads its options among its operands too, as getopt does.
    const bool permutes = grammar.runs == ShellWrappers::Runs::optionsOnly;
    int operandsLeft = grammar.operands;
    for (;;) {
        while (i < words.size()) {
            const QString& text = words[i].text;
            if (text == u"--") {
                ++i;
                scan.commandGiven = grammar.commandOptions.contains(text);
                break;
            }
            if (!isOption(words[i]))
                break;
            if (scanOption(grammar, words, i, scan))
                return scan;
            ++i;
        }
        if ((operandsLeft == 0 && !permutes) || i >= words.size() || scan.commandGiven)
            break;
        --operandsLeft;
        ++i;
    }
    scan.command = std::min(i, words.size());
    return scan;
}

// Reads the option at `i`, leaving `i` on its last word; true when the remaining words are the command.
bool Examination::scanOption(const Grammar& grammar, const Words& words, qsizetype& i, WrapperScan& scan) const
{
    const QString& text = words[i].text;
    const bool isLong = text.startsWith(u"--");
    const QString name = text.mid(isLong ? 2 : 1).section(u'=', 0, 0);
    if (isLong || (name.size() > 1 && grammar.lineOptions.contains(name))) {
        const bool inline_ = text.contains(u'=');
        const qsizetype valueStart = inline_ ? text.indexOf(u'=') + 1 : text.size();
        if (grammar.lineOptions.contains(name) || grammar.fedLineOptions.contains(name)) {
            if (const std::optional<Word> value = optionValue(words, i, valueStart))
                (grammar.fedLineOptions.contains(name) ? scan.fedLines : scan.lines).append(*value);
        } else if (grammar.actionOptions.contains(name)) {
            const std::optional<Word> value = optionValue(words, i, valueStart);
            if (value && value->text.startsWith(QStringLiteral("exec=")))
                scan.lines.append({value->text.mid(5), value->quoted, value->expands});
        } else if (grammar.commandOptions.contains(name)) {
            scan.command = i + 1;
            scan.commandGiven = true;
            return true;
        } else {
            scan.runsNothing = scan.runsNothing || grammar.noCommandOptions.contains(name);
            if (!inline_ && grammar.argumentOptions.contains(name))
                ++i;
            else if (!inline_ && grammar.pairOptions.contains(name))
                i += 2;
        }
        return false;
    }
    const qsizetype option = i;
    for (qsizetype k = 1; k < text.size(); ++k) {
        const QChar c = text[k];
        if (grammar.lineLetters.contains(c)) {
            if (const std::optional<Word> value = optionValue(words, i, k + 1))
                scan.lines.append(*value);
            return false;
        }
        if (grammar.commandLetters.contains(c)) {
            scan.command = option + 1;
            scan.commandGiven = true;
            return true;
        }
        scan.runsNothing = scan.runsNothing || grammar.noCommandLetters.contains(c);
        if (grammar.argumentLetters.contains(c)) {
            if (k == text.size() - 1)
                ++i;
            return false;
        }
    }
    return false;
}

// tar's first word may be its options without a dash; their values are the words that follow, in order.
qsizetype Examination::scanDashlessCluster(const Grammar& grammar, const Words& words, qsizetype at,
                                           WrapperScan& scan) const
{
    qsizetype next = at + 1;
    for (const QChar c : words[at].text) {
        if (next >= words.size())
            break;
        if (grammar.lineLetters.contains(c))
            scan.lines.append(words[next++]);
        else if (grammar.argumentLetters.contains(c))
            ++next;
    }
    return next;
}

// The index of the command the wrapper at `at` runs; nothing when the examination ends here.
std::optional<qsizetype> Examination::examineWrapper(const QString& name, const Grammar& grammar, const Words& words,
                                                     qsizetype at, Invocation& invocation)
{
    using Runs = ShellWrappers::Runs;
    const WrapperScan scan = scanWrapper(grammar, words, at);
    const Words options = words.mid(at + 1, std::max<qsizetype>(0, scan.command - at - 1));
    if (grammar.administrator)
        note(ShellEffect::administrator);
    for (const Word& line : scan.lines)
        examineCode(line);
    for (const Word& line : scan.fedLines)
        examineFedCode(line);
    if (name == u"ssh" || name == u"scp" || name == u"sftp")
        examineSshSettings(options);
    if (grammar.runs == Runs::optionsOnly) {
        if (!scan.commandGiven) {
            examineCommand(name, words, at, invocation);
            return std::nullopt;
        }
        // Only its own words: the command it runs is examined next, and wrappers in a row stay linear.
        examineCommand(name, words.mid(at, scan.command - at), 0, invocation);
    } else {
        if (std::any_of(options.begin(), options.end(), [](const Word& w) { return ShellPaths::holdsSecrets(w.text); }))
            note(ShellEffect::secrets);
    }
    if (scan.runsNothing && !scan.commandGiven)
        return std::nullopt;
    if (grammar.runs == Runs::unseen) {
        note(ShellEffect::unreadable);
        return std::nullopt;
    }
    const bool commandNamed = scan.command < words.size();
    if (grammar.runs == Runs::container) {
        // Shut in a container, its command reaches the user's files only through what is mounted.
        if (!reachesUsersFiles(grammar, options))
            return std::nullopt;
        if (!commandNamed || ShellArguments(options, {.valued = {"--entrypoint"}}).has({"--entrypoint"}))
            note(ShellEffect::unreadable);
        return commandNamed ? std::optional(scan.command) : std::nullopt;
    }
    if (grammar.shellWithoutCommand && !commandNamed && invocation.inputFed)
        note(ShellEffect::unreadable);
    if (grammar.runs == Runs::line) {
        Words line = words.mid(scan.command);
        const auto inputs = std::find_if(line.begin(), line.end(),
                                         [](const Word& w) { return w.text.startsWith(QStringLiteral(":::")); });
        line.erase(inputs, line.end());
        // With no command of its own, it runs what its input or arguments give it; ssh its input.
        if (line.isEmpty() && (name == u"parallel" || (invocation.inputFed && name != u"watch")))
            note(ShellEffect::unreadable);
        if (line.isEmpty())
            return std::nullopt;
        if (name == u"parallel" && line.first().text.contains(u'{'))
            note(ShellEffect::unreadable);
        examineWordsAsCode(line);
        return std::nullopt;
    }
    if (name == u"xargs") {
        // The command reads nothing from xargs' input; that input becomes its arguments.
        invocation.inputFed = false;
        invocation.overEveryFile = true;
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
    return scan.command;
}

// A folder of the host mounted into the container, or all of it: a volume's name has no slash.
bool Examination::reachesUsersFiles(const Grammar& grammar, const Words& options) const
{
    QStringList valued;
    for (const QChar letter : grammar.argumentLetters)
        valued.append(QStringLiteral("-") + letter);
    for (const QString& option : grammar.argumentOptions)
        valued.append(QStringLiteral("--") + option);
    const ShellArguments parsed(options, {.valued = valued});
    if (parsed.has({"--privileged"}))
        return true;
    static const QRegularExpression source(QStringLiteral("(^|,)(source|src)=([^,]*)"));
    QStringList sources;
    for (const Word& volume : parsed.values({"-v", "--volume"}))
        sources.append(volume.text.section(u':', 0, 0));
    for (const Word& mount : parsed.values({"--mount"}))
        sources.append(source.match(mount.text).captured(3));
    return std::any_of(sources.begin(), sources.end(), [](const QString& path) {
        return path.contains(u'/') || path.startsWith(u'.') || path.startsWith(u'~') || path.startsWith(u'$');
    });
}

void Examination::examineSshSettings(const Words& options)
{
    static const QRegularExpression runs(
        QStringLiteral("^\\s*(ProxyCommand|LocalCommand|KnownHostsCommand|RemoteCommand)\\s*[= ]\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (qsizetype k = 0; k < options.size(); ++k) {
        if (!options[k].text.startsWith(QStringLiteral("-o")))
            continue;
        const std::optional<Word> setting = optionValue(options, k, 2);
        if (!setting)
            continue;
        const QRegularExpressionMatch match = runs.match(setting->text);
        if (match.hasMatch())
            examineCode({match.captured(2), false, setting->expands});
    }
}

void Examination::examineCommand(const QString& name, const Words& words, qsizetype at, const Invocation& invocation)
{
    const Words arguments = words.mid(at + 1);
    const Program* program = ShellPrograms::find(name);
    if ((!program || program->readsOperands) && std::any_of(arguments.begin(), arguments.end(), [](const Word& w) {
            return ShellPaths::holdsSecrets(w.text);
        }))
        note(ShellEffect::secrets);
    const std::optional<Language> language = ShellInterpreters::find(name);
    if (program)
        examineProgram(*program, arguments, invocation);
    else if (!language && !ShellWrappers::find(name))
        examineUnknown(arguments);
    examineBuiltin(name, arguments);
    if (name == u"find")
        examineFind(words, at);
    else if (name == u"git")
        examineGit(arguments);
    else if (name == u"sed")
        examineSed(arguments);
    else if (name.endsWith(QStringLiteral("awk")))
        examineAwk(arguments);
    else if (language)
        examineInterpreter(*language, words, at, invocation);
}

// A program no table knows may do anything its words ask: when they name a program that deletes,
// erases or runs code, or a file that runs later, it can't be checked.
void Examination::examineUnknown(const Words& arguments)
{
    static const QRegularExpression separators(QStringLiteral("[\\s;&|()<>'\"=,:@`]+"));
    for (const Word& word : arguments) {
        if (ShellPaths::runsLater(word.text)) {
            note(ShellEffect::unreadable);
            return;
        }
        const QStringList tokens = word.text.split(separators, Qt::SkipEmptyParts);
        if (std::any_of(tokens.begin(), tokens.end(), [](const QString& token) {
                return !token.startsWith(u'-') && (isRiskyProgram(commandName(token)) || ShellPaths::runsLater(token));
            })) {
            note(ShellEffect::unreadable);
            return;
        }
    }
}

// What a program's row says its words do.
void Examination::examineProgram(const Program& program, const Words& arguments, const Invocation& invocation)
{
    if (saysNothingOfWords(program)) {
        if (program.effect)
            note(*program.effect);
        return;
    }
    const ShellArguments parsed(arguments, program.grammar);
    if (!program.harmlessWith.isEmpty() && parsed.has(program.harmlessWith)
        && (program.harmfulWith.isEmpty() || !parsed.has(program.harmfulWith)))
        return;
    const Words& operands = parsed.operands();
    if (program.effect)
        note(*program.effect);
    for (const ShellPrograms::OptionEffect& option : program.options) {
        const bool given = option.values.isEmpty() ? parsed.has(option.spellings) : [&] {
            const Words values = parsed.values(option.spellings);
            return std::any_of(values.begin(), values.end(),
                               [&](const Word& value) { return option.values.contains(value.text); });
        }();
        if (given)
            note(option.effect);
    }
    for (const ShellPrograms::OperandEffect& operand : program.operands) {
        const auto matches = [&](const Word& word) { return ShellArguments::matches(word.text, operand.values); };
        if (operand.position == ShellPrograms::anyOperand ? std::any_of(operands.begin(), operands.end(), matches)
                                                          : matches(operands.value(operand.position)))
            note(operand.effect);
    }
    for (const ShellPrograms::WordsEffect& effect : program.words) {
        if (std::any_of(arguments.begin(), arguments.end(), [&](const Word& word) {
                return effect.whole
                    ? effect.fragments.contains(word.text)
                    : std::any_of(effect.fragments.begin(), effect.fragments.end(),
                                  [&](const QString& fragment) { return word.text.contains(fragment); });
            }))
            note(effect.effect);
    }
    m_unpacks = m_unpacks || program.unpacks || (!program.unpacksWith.isEmpty() && parsed.has(program.unpacksWith));
    if (program.lockingMode && locksOwnerOut(parsed))
        note(*program.lockingMode);
    if (invocation.overEveryFile && program.overEveryFile)
        note(*program.overEveryFile);
    if (program.nullOperand) {
        const qsizetype sources =
            program.nullSourceOnly ? std::max<qsizetype>(0, operands.size() - 1) : operands.size();
        if (std::any_of(operands.begin(), operands.begin() + sources, isNullDevice))
            note(*program.nullOperand);
    }
    examineWrittenOperands(program, parsed);
    for (const Word& code : parsed.values(program.code))
        examineCode(code);
    for (const Word& word : program.shellPrefixes.isEmpty() ? Words{} : arguments) {
        for (const QString& line : word.text.split(u'\n')) {
            const QString command = line.trimmed();
            for (const QString& prefix : program.shellPrefixes) {
                if (command.startsWith(prefix + u' '))
                    examineCode({command.mid(prefix.size() + 1), word.quoted, word.expands});
            }
        }
    }
    for (const Word& output : parsed.values(program.outputs))
        noteWrite(output, program.outputReplaces);
    if ((program.savesUrls && !parsed.has(program.outputs))
        || (!program.savesUrlsWith.isEmpty() && parsed.has(program.savesUrlsWith))) {
        for (const Word& operand : operands) {
            if (operand.text.contains(QStringLiteral("://")))
                noteWrite({commandName(operand.text.section(u'?', 0, 0)), false, operand.expands});
        }
    }
}

void Examination::examineWrittenOperands(const Program& program, const ShellArguments& parsed)
{
    using Written = ShellPrograms::Written;
    const Words& operands = parsed.operands();
    const bool keeps = (!program.replacesOnlyWith.isEmpty() && !parsed.has(program.replacesOnlyWith))
        || (!program.replacesNotWith.isEmpty() && parsed.has(program.replacesNotWith));
    if (!program.writtenKey.isEmpty()) {
        for (const Word& operand : operands) {
            if (operand.text.startsWith(program.writtenKey))
                noteWrite({operand.text.mid(program.writtenKey.size()), operand.quoted, operand.expands},
                          program.writtenReplaces);
        }
    }
    Words written;
    const std::optional<Word> folder =
        program.targetFolder.isEmpty() ? std::nullopt : parsed.value(program.targetFolder);
    if (program.written == Written::last && folder)
        written.append(*folder);
    else if (program.written == Written::last && operands.size() >= 2)
        written.append(operands.last());
    else if (program.written == Written::all)
        written = operands;
    else if (program.written == Written::second && operands.size() >= 2)
        written.append(operands[1]);
    for (const Word& file : written)
        noteWrite(file, keeps ? std::nullopt : program.writtenReplaces);
}

// Shell builtins that run code given to them now or later, or change what a command name runs.
// compgen -C runs its command line for the completions.
void Examination::examineCompgenCommand(const Words& arguments)
{
    for (const auto& [option, value] : compgenOptions(arguments)) {
        if (option == u'C')
            examineCode(value);
    }
}

void Examination::examineBuiltin(const QString& name, const Words& arguments)
{
    static const QStringList unreadableCode{"eval", "source", "."};
    static const QStringList declarations{"export", "declare", "typeset", "local", "readonly"};
    // trap [--] ACTION SIGNAL… runs ACTION later; "-" and "" only reset or ignore, and -l and -p only print.
    const Words trapOperands = arguments.mid(!arguments.isEmpty() && arguments.first().text == u"--" ? 1 : 0);
    const bool setsTrap = name == u"trap" && trapOperands.size() >= 2 && !isShortCluster(arguments.value(0).text)
        && trapOperands[0].text != u"-" && !trapOperands[0].text.isEmpty();
    if (unreadableCode.contains(name) || setsTrap || (name == u"compgen" && compgenRunsHiddenCode(arguments))
        || ((name == u"mapfile" || name == u"readarray") && hasOption(arguments, u'C', {}))
        || (name == u"enable" && hasOption(arguments, u'f', {})) || (name == u"hash" && hasOption(arguments, u'p', {}))
        || (name == u"shopt" && std::any_of(arguments.begin(), arguments.end(), [](const Word& w) {
                return w.text == u"expand_aliases";
            }))) {
        note(ShellEffect::unreadable);
    } else if (name == u"compgen") {
        examineCompgenCommand(arguments);
    } else if (name == u"alias") {
        for (const Word& argument : arguments) {
            if (argument.text.contains(u'='))
                examineCode({argument.text.section(u'=', 1), argument.quoted, argument.expands});
        }
    } else if (declarations.contains(name)) {
        for (const Word& argument : arguments) {
            if (isAssignment(argument))
                examineAssignment(argument);
        }
    }
}

void Examination::examineFind(const Words& words, qsizetype at)
{
    static const QStringList actions{"-exec", "-execdir", "-ok", "-okdir"};
    static const QStringList writers{"-fprint", "-fprint0", "-fprintf", "-fls"};
    // The folders it starts from come before its expression; an action run on what it finds in a
    // secret folder is handed the secrets.
    const auto expression = std::find_if(words.begin() + at + 1, words.end(), [](const Word& word) {
        return word.text.startsWith(u'-') || word.text == u"(" || word.text == u"!";
    });
    const bool inSecrets = std::any_of(words.begin() + at + 1, expression,
                                       [](const Word& word) { return ShellPaths::holdsSecrets(word.text); });
    for (qsizetype k = at + 1; k < words.size(); ++k) {
        if (words[k].text == u"-delete")
            note(ShellEffect::deletes);
        if (writers.contains(words[k].text) && k + 1 < words.size())
            noteWrite(words[k + 1], ShellEffect::erases);
        if (!actions.contains(words[k].text))
            continue;
        if (inSecrets)
            note(ShellEffect::secrets);
        qsizetype end = k + 1;
        while (end < words.size() && words[end].text != u";" && words[end].text != u"+")
            ++end;
        examineInvocation(words.mid(k + 1, end - k - 1), 0, {false, QStringLiteral("{}"), true});
        k = end;
    }
}

void Examination::examineGit(const Words& arguments)
{
    qsizetype k = 0;
    for (; k < arguments.size() && isOption(arguments[k]); ++k) {
        const QString& text = arguments[k].text;
        if (text == u"-c" && k + 1 < arguments.size()) {
            const Word& setting = arguments[++k];
            const QString key = setting.text.section(u'=', 0, 0);
            const Word value{setting.text.section(u'=', 1), setting.quoted, setting.expands};
            if (key.toLower().startsWith(QStringLiteral("alias.")) && value.text.startsWith(u'!'))
                examineCode({value.text.mid(1), value.quoted, value.expands});
            else if (gitSettingRunsCommand(key))
                note(ShellEffect::unreadable);
        } else if (text.startsWith(QStringLiteral("--exec-path=")) || text == u"--config-env") {
            note(ShellEffect::unreadable);
        } else if (text == u"-C" || text == u"--git-dir" || text == u"--work-tree" || text == u"--namespace") {
            ++k;
        }
    }
    if (k >= arguments.size())
        return;
    const QString subcommand = arguments[k].text;
    const Words rest = arguments.mid(k + 1);
    if (const Program* program = ShellPrograms::find(QStringLiteral("git ") + subcommand))
        examineProgram(*program, rest, {});
    const Words restOperands = operands(rest);
    if (subcommand == u"config" && !restOperands.isEmpty()) {
        const QString key = restOperands.first().text;
        const QString value = restOperands.value(1).text;
        if (key.toLower().startsWith(QStringLiteral("alias.")) && value.startsWith(u'!'))
            examineCode({value.mid(1), false, restOperands.value(1).expands});
        else if (restOperands.size() >= 2 && gitSettingRunsCommand(key))
            note(ShellEffect::unreadable);
    } else if (subcommand == u"bisect" && !rest.isEmpty() && rest.first().text == u"run") {
        examineInvocation(rest, 1, {});
    } else if (subcommand == u"submodule" && restOperands.value(0).text == u"foreach") {
        examineWordsAsCode(restOperands.mid(1));
    }
}

void Examination::examineSed(const Words& arguments)
{
    Words scripts;
    Words files;
    bool scriptGiven = false;
    bool inPlace = false;
    bool optionsEnded = false;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& text = arguments[k].text;
        if (optionsEnded || !isOption(arguments[k])) {
            (scriptGiven ? files : scripts).append(arguments[k]);
            scriptGiven = true;
        } else if (text == u"--") {
            optionsEnded = true;
        } else if (text.startsWith(QStringLiteral("--expression"))) {
            if (const std::optional<Word> script = optionValue(arguments, k, text.contains(u'=') ? 13 : text.size()))
                scripts.append(*script);
            scriptGiven = true;
        } else if (text.startsWith(QStringLiteral("--file"))) {
            if (const std::optional<Word> file = optionValue(arguments, k, text.contains(u'=') ? 7 : text.size()))
                examineProgramFile(*file);
            scriptGiven = true;
        } else if (text.startsWith(QStringLiteral("--in-place"))) {
            inPlace = true;
        } else if (isShortCluster(text)) {
            for (qsizetype letter = 1; letter < text.size(); ++letter) {
                const QChar c = text[letter];
                if (c == u'i') {
                    inPlace = true;
                    break;
                }
                if (c == u'e' || c == u'f' || c == u'l') {
                    const std::optional<Word> value = optionValue(arguments, k, letter + 1);
                    if (value && c == u'e')
                        scripts.append(*value);
                    else if (value && c == u'f')
                        examineProgramFile(*value);
                    scriptGiven = scriptGiven || c != u'l';
                    break;
                }
            }
        }
    }
    for (const Word& script : scripts) {
        if (script.expands) {
            note(ShellEffect::unreadable);
            continue;
        }
        const ShellInlineCode::SedEffects effects = ShellInlineCode::sed(script.text);
        if (effects.runsCommands)
            note(ShellEffect::unreadable);
        for (const QString& written : effects.writes)
            noteWrite({written, false, false}, ShellEffect::erases);
    }
    if (inPlace) {
        for (const Word& file : files)
            noteWrite(file, ShellEffect::erases);
    }
}

void Examination::examineAwk(const Words& arguments)
{
    std::optional<Word> program;
    bool programGiven = false;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& text = arguments[k].text;
        if (text == u"--") {
            if (!programGiven)
                program = arguments.value(k + 1);
            break;
        }
        if (!isOption(arguments[k])) {
            if (!programGiven)
                program = arguments[k];
            break;
        }
        const QString name = text.mid(text.startsWith(u"--") ? 2 : 1).section(u'=', 0, 0);
        const qsizetype valueStart = text.contains(u'=') ? text.indexOf(u'=') + 1 : text.size();
        if (name == u"f" || name == u"file") {
            if (const std::optional<Word> file = optionValue(arguments, k, valueStart))
                examineProgramFile(*file);
            programGiven = true;
        } else if (name == u"e" || name == u"source") {
            program = optionValue(arguments, k, valueStart);
            programGiven = true;
        } else if (name == u"l" || name == u"load" || name == u"i" || name == u"include" || name == u"E"
                   || name == u"exec") {
            note(ShellEffect::unreadable);
        } else if (name == u"v" || name == u"F" || name == u"assign" || name == u"field-separator") {
            optionValue(arguments, k, valueStart);
        }
    }
    if (program && (program->expands || ShellInlineCode::awkReachesOutside(program->text)))
        note(ShellEffect::unreadable);
}

void Examination::examineProgramFile(const Word& file)
{
    if (file.text == u"-" || isUnseenProgram(file))
        note(ShellEffect::unreadable);
}

void Examination::examineInterpreter(const Language& language, const Words& words, qsizetype at,
                                     const Invocation& invocation)
{
    using Code = ShellInterpreters::Code;
    static const QRegularExpression lineNumber(QStringLiteral("^\\+([0-9]*|/.*)$"));
    bool readsInput = false;
    bool programGiven = false;
    bool codeIsOperand = false;
    qsizetype k = at + 1;
    for (; k < words.size() && !programGiven; ++k) {
        const QString& text = words[k].text;
        if (text == u"--") {
            ++k;
            break;
        }
        if (language.plusCommands && text.startsWith(u'+') && !lineNumber.match(text).hasMatch()) {
            note(ShellEffect::unreadable);
            return;
        }
        const bool shellPlus = language.shellOptions && text.size() > 1 && text.startsWith(u'+');
        if (!isOption(words[k]) && !shellPlus)
            break;
        const bool isLong = text.startsWith(u"--");
        const QString name = text.mid(isLong ? 2 : 1).section(u'=', 0, 0);
        const qsizetype valueStart = text.contains(u'=') ? text.indexOf(u'=') + 1 : text.size();
        if (language.codeOptions.contains(name)) {
            note(ShellEffect::unreadable);
            return;
        }
        if (isLong) {
            if (language.fileOptions.contains(name)) {
                if (const std::optional<Word> file = optionValue(words, k, valueStart))
                    examineProgramFile(*file);
                programGiven = true;
            } else if (!text.contains(u'=') && language.argumentOptions.contains(name)) {
                ++k;
            }
            continue;
        }
        for (qsizetype letter = 1; letter < text.size(); ++letter) {
            const QChar c = text[letter];
            if (language.shellOptions && c == u'i' && !shellPlus) {
                note(ShellEffect::unreadable);
                return;
            }
            if (language.codeLetters.contains(c)) {
                if (language.code == Code::posixShell) {
                    codeIsOperand = true;
                    continue;
                }
                const std::optional<Word> code = optionValue(words, k, letter + 1);
                if (language.code == Code::opaque || !code || code->expands || code->text.contains(u'!'))
                    note(ShellEffect::unreadable);
                programGiven = true;
                break;
            }
            readsInput = readsInput || language.inputLetters.contains(c);
            if (language.moduleLetters.contains(c)) {
                programGiven = true;
                break;
            }
            if (language.fileLetters.contains(c)) {
                if (const std::optional<Word> file = optionValue(words, k, letter + 1))
                    examineProgramFile(*file);
                programGiven = true;
                break;
            }
            if (language.argumentLetters.contains(c)) {
                if (letter == text.size() - 1)
                    ++k;
                break;
            }
        }
    }
    if (codeIsOperand) {
        if (k < words.size())
            examineCode(words[k]);
        return;
    }
    if (!programGiven && language.operandIsProgram && k < words.size() && words[k].text != u"-" && !readsInput) {
        examineProgramFile(words[k]);
        programGiven = true;
    }
    if ((!programGiven || readsInput) && (language.readsInput || readsInput) && invocation.inputFed)
        note(ShellEffect::unreadable);
}

} // namespace

std::optional<QString> ShellCommandRisk::reason(const QString& command)
{
    Examination examination;
    examination.examineLine(command);
    return examination.reason();
}

} // namespace kolvi
