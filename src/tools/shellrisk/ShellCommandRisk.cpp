#include "tools/shellrisk/ShellCommandRisk.h"

#include "tools/netrules/NetTables.h"
#include "tools/netrules/WorkPlaces.h"
#include "tools/shellrisk/ShellArguments.h"
#include "tools/shellrisk/ShellBusServices.h"
#include "tools/shellrisk/ShellCommandParser.h"
#include "tools/shellrisk/ShellDatabaseStatements.h"
#include "tools/shellrisk/ShellInlineCode.h"
#include "tools/shellrisk/ShellInterpreters.h"
#include "tools/shellrisk/ShellModeChange.h"
#include "tools/shellrisk/ShellPaths.h"
#include "tools/shellrisk/ShellProcessPicks.h"
#include "tools/shellrisk/ShellPrograms.h"
#include "tools/shellrisk/ShellUnknownWords.h"
#include "tools/shellrisk/ShellWrappers.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bitset>
#include <iterator>
#include <utility>

namespace kolvi {

namespace {

using Word = SimpleShellCommand::Word;
using Words = QList<Word>;
using WordSpan = ShellArguments::WordSpan;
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
    // What the line shows of that input: here-strings and here-documents.
    Words fed;
    // What find, xargs or parallel put in place of their data ("{}").
    QString placeholder;
    // It runs once for every file of a listing (find -exec, xargs): a change of mode reaches them all.
    bool overEveryFile = false;
};

bool isAssignment(const Word& word)
{
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\[[^]]*\\])?\\+?="));
    return assignment.match(word.text).hasMatch();
}

// The text a command's redirections feed it that the line shows.
Words fedText(const SimpleShellCommand& command)
{
    Words fed;
    for (const SimpleShellCommand::Redirection& redirection : command.redirections) {
        if (redirection.op == u"<<<")
            fed.append(redirection.target);
        else if (redirection.op.startsWith(QStringLiteral("<<")))
            fed.append({redirection.document, redirection.target.quoted,
                        !redirection.target.quoted
                            && (redirection.document.contains(u'$') || redirection.document.contains(u'`'))});
    }
    return fed;
}

// The user's places a container is given: the sources of its mounts that are folders of the host,
// or all of it; a volume's name has no slash.
QStringList mountedPlaces(const ShellArguments& parsed)
{
    static const QRegularExpression source(QStringLiteral("(^|,)(source|src)=([^,]*)"));
    QStringList sources;
    for (const Word& volume : parsed.values({"-v", "--volume"}))
        sources.append(volume.text.section(u':', 0, 0));
    for (const Word& mount : parsed.values({"--mount"}))
        sources.append(source.match(mount.text).captured(3));
    sources.removeIf([](const QString& path) {
        return !path.contains(u'/') && !path.startsWith(u'.') && !path.startsWith(u'~') && !path.startsWith(u'$');
    });
    return sources;
}

// What echo or printf puts on its output, one text for the next command of its pipeline to read.
Words printedText(WordSpan words, qsizetype at)
{
    if (at >= std::ssize(words) || (words[at].text != u"echo" && words[at].text != u"printf"))
        return {};
    Word printed;
    for (const Word& word : words.subspan(at + 1)) {
        printed.text += word.text + u' ';
        printed.expands = printed.expands || word.expands;
    }
    return {printed};
}

// A credential's name, as a variable, a setting or a search pattern spells it ("api-key", "Token").
bool namesCredential(const QString& text)
{
    QString name = text.toUpper();
    for (QChar& c : name) {
        if (c == u'-' || c == u' ' || c == u'.')
            c = u'_';
    }
    const QStringList& parts = NetTables::credentialNameParts();
    return std::any_of(parts.begin(), parts.end(), [&](const QString& part) { return name.contains(part); });
}

// It unpacks an archive: always, or with one of its options (tar -x).
bool unpacks(const Program& program, const ShellArguments& parsed)
{
    return program.unpacks || (!program.unpacksWith.isEmpty() && parsed.has(program.unpacksWith));
}

// A word the shell reads back as the same one word: no blank, quote, expansion, pattern or operator.
bool readsBackAsItself(const Word& word)
{
    return !word.text.isEmpty() && std::all_of(word.text.begin(), word.text.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || QStringView(u"_./:@%+,=-").contains(c));
    });
}

bool isNullDevice(const Word& word)
{
    return word.text == u"/dev/null";
}

bool isOption(const Word& word)
{
    return word.text.size() > 1 && word.text.startsWith(u'-');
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

// An alias that is no shell command still runs git with the options it names, which may set a
// setting that runs a program for that one run.
bool aliasSetsSettings(const QString& alias)
{
    const QStringList words = alias.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return std::any_of(words.begin(), words.end(), [](const QString& word) {
        return word == u"-c" || word.startsWith(QStringLiteral("--config-env"))
            || word.startsWith(QStringLiteral("--exec-path"));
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
    void examineWordsAsCode(WordSpan words);
    void examineAssignment(const Word& word);
    void examineInvocation(WordSpan words, qsizetype at, Invocation invocation);
    std::optional<qsizetype> examineWrapper(const QString& name, const Grammar& grammar, WordSpan words, qsizetype at,
                                            Invocation& invocation);
    qsizetype afterEnvironment(WordSpan words, qsizetype at);
    void examineCommand(const QString& name, WordSpan words, qsizetype at, const Invocation& invocation);
    void examineProgram(const QString& name, const Program& program, WordSpan arguments, const Invocation& invocation);
    void examineEffects(const Program& program, const ShellArguments& parsed, WordSpan arguments,
                        const Invocation& invocation);
    void examineWithReader(const Program& program, const ShellArguments& parsed, WordSpan arguments,
                           const Invocation& invocation);
    void examineUnknown(WordSpan arguments);
    void examineWrittenOperands(const Program& program, const ShellArguments& parsed);
    void noteWriteInto(const Word& folder, const Word& source);
    void noteUnknownNamesInto(const Word& folder, std::optional<ShellEffect> replacing);
    void examineTrap(WordSpan arguments);
    void examineFind(WordSpan arguments);
    void examineGit(const ShellArguments& parsed, WordSpan arguments);
    void examineGitSetting(const QString& key, const Word& value);
    void examineSed(const ShellArguments& parsed, const Invocation& invocation);
    void examineAwk(const ShellArguments& parsed, const Invocation& invocation);
    void examineStatements(const Program& program, const ShellArguments& parsed, const Invocation& invocation);
    void examineSearch(const ShellArguments& parsed, const Invocation& invocation);
    void examineInterpreter(const Language& language, WordSpan words, qsizetype at, const Invocation& invocation);
    void examineProgramFile(const Word& file);
    void examineSshSettings(const ShellArguments& parsed);

    void note(ShellEffect effect) { m_found.set(static_cast<int>(effect)); }
    // A pipeline ends: the list of every program it carried to its end was made.
    void endPipeline()
    {
        m_listsEveryProgram = m_listsEveryProgram || m_listFlows;
        m_listFlows = false;
    }
    void noteWrite(const Word& target, std::optional<ShellEffect> replacing = std::nullopt);
    // A file the line writes, which it may run next.
    void remember(const QString& path);
    bool isUnseenProgram(const Word& word, bool searched = false) const;

    std::bitset<shellEffectCount> m_found;
    QSet<QString> m_written;
    // The last part of each path written: run under that name after a cd, it may be the same file.
    QSet<QString> m_writtenNames;
    // The line lists every program of the user, and ends the programs of a list it made.
    bool m_listsEveryProgram = false;
    bool m_killsListed = false;
    // The pipeline read so far carries such a list: no command in it picked some lines of it.
    bool m_listFlows = false;
    bool m_unpacks = false; // an archive is unpacked: where its files went can't be read
    // What the last command printed for the next one of its pipeline to read; a command sets it once
    // the code it hands on was read, and a line's first command reads no pipe.
    Words m_printed;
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
    // Code handed on runs its pipelines apart from the one that hands it on.
    const bool outerListFlows = std::exchange(m_listFlows, false);
    for (const SimpleShellCommand& command : parsed.commands)
        examine(command);
    endPipeline();
    m_listFlows = outerListFlows;
}

std::optional<QString> Examination::reason() const
{
    std::bitset<shellEffectCount> found = m_found;
    if (m_listsEveryProgram && m_killsListed)
        found.set(static_cast<int>(ShellEffect::endsSession));
    for (int risk = 0; risk < shellEffectCount; ++risk) {
        if (found.test(risk))
            return QString::fromUtf8(reasons[risk]);
    }
    return std::nullopt;
}

void Examination::examine(const SimpleShellCommand& command)
{
    if (!command.inputFromPipe)
        endPipeline();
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
    while (at < std::ssize(words)) {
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
    Words fed = fedText(command);
    if (command.inputFromPipe)
        fed += m_printed;
    Words printed = printedText(words, at);
    examineInvocation(words, at, {inputFed, std::move(fed), {}, false});
    m_printed = std::move(printed);
}

// Words a program joins into one line for a shell (ssh, parallel, git submodule foreach).
void Examination::examineWordsAsCode(WordSpan words)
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
            const Language* language = ShellInterpreters::find(commandName(command.words.value(0).text));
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
        || (!m_written.isEmpty()
            && (m_written.contains(ShellPaths::normalized(word.text))
                || m_writtenNames.contains(commandName(word.text))));
}

void Examination::noteWrite(const Word& target, std::optional<ShellEffect> replacing)
{
    if (isNullDevice(target) || target.text == u"-" || target.text.startsWith(QStringLiteral("/dev/std")))
        return;
    remember(target.text);
    if (ShellPaths::runsLater(target.text))
        note(ShellEffect::unreadable);
    if (isBlockDevice(target.text))
        note(ShellEffect::disk);
    else if (replacing)
        note(*replacing);
}

void Examination::remember(const QString& path)
{
    m_written.insert(ShellPaths::normalized(path));
    m_writtenNames.insert(commandName(path));
}

void Examination::examineInvocation(WordSpan words, qsizetype at, Invocation invocation)
{
    const Deeper deeper(*this);
    if (deeper.tooDeep())
        return;
    while (at < std::ssize(words)) {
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
qsizetype Examination::afterEnvironment(WordSpan words, qsizetype at)
{
    const ShellArguments parsed(words, ShellWrappers::find(QStringLiteral("env"))->options, at + 1);
    if (parsed.has({"-S", "--split-string"})) {
        note(ShellEffect::unreadable);
        return std::ssize(words);
    }
    // Before its command, "-" is -i and every word holding "=" a variable it sets, whatever its name.
    qsizetype command = parsed.end();
    for (; command < std::ssize(words) && (words[command].text == u"-" || words[command].text.contains(u'='));
         ++command) {
        if (words[command].text.contains(u'='))
            examineAssignment(words[command]);
    }
    return command;
}

// The index of the command the wrapper at `at` runs; nothing when the examination ends here.
std::optional<qsizetype> Examination::examineWrapper(const QString& name, const Grammar& grammar, WordSpan words,
                                                     qsizetype at, Invocation& invocation)
{
    using Runs = ShellWrappers::Runs;
    qsizetype from = at + 1;
    if (!grammar.subcommands.isEmpty()) {
        ShellArguments::Grammar untilSubcommand = grammar.options;
        untilSubcommand.lastOperand = 0;
        const qsizetype subcommand = ShellArguments(words, untilSubcommand, from).end();
        if (subcommand >= std::ssize(words) || !grammar.subcommands.contains(words[subcommand].text)) {
            // It runs nothing: what it does is its own row's.
            examineCommand(name, words, at, invocation);
            return std::nullopt;
        }
        from = subcommand + 1;
    }
    const ShellArguments parsed(words, grammar.options, from);
    const qsizetype command = parsed.end();
    const WordSpan options = words.subspan(at + 1, std::max<qsizetype>(0, command - at - 1));
    if (grammar.administrator)
        note(ShellEffect::administrator);
    for (const Word& line : parsed.values(grammar.lines))
        examineCode(line);
    for (const Word& line : parsed.values(grammar.fedLines))
        examineFedCode(line);
    for (const Word& action : parsed.values(grammar.actions)) {
        if (action.text.startsWith(QStringLiteral("exec=")))
            examineCode({action.text.mid(5), action.quoted, action.expands});
    }
    if (name == u"ssh" || name == u"scp" || name == u"sftp")
        examineSshSettings(parsed);
    if (grammar.runs == Runs::optionsOnly) {
        if (!parsed.endedByOption()) {
            examineCommand(name, words, at, invocation);
            return std::nullopt;
        }
        // Only its own words: the command it runs is examined next, and wrappers in a row stay linear.
        examineCommand(name, words.subspan(at, command - at), 0, invocation);
    } else if (std::any_of(options.begin(), options.end(),
                           [](const Word& w) { return ShellPaths::holdsSecrets(w.text); })) {
        note(ShellEffect::secrets);
    }
    if (parsed.has(grammar.runsNothingWith) && !parsed.endedByOption())
        return std::nullopt;
    if (grammar.runs == Runs::unseen) {
        note(ShellEffect::unreadable);
        return std::nullopt;
    }
    const bool commandNamed = command < std::ssize(words);
    if (grammar.runs == Runs::container) {
        // Shut in a container, its command reaches the user's files only through what is mounted,
        // and reads whatever secrets a mount gives it.
        const QStringList mounted = mountedPlaces(parsed);
        if (std::any_of(mounted.begin(), mounted.end(),
                        [](const QString& path) { return ShellPaths::holdsSecrets(path); }))
            note(ShellEffect::secrets);
        if (mounted.isEmpty() && !parsed.has({"--privileged"}))
            return std::nullopt;
        if (!commandNamed || parsed.has({"--entrypoint"}))
            note(ShellEffect::unreadable);
        return commandNamed ? std::optional(command) : std::nullopt;
    }
    if (grammar.shellWithoutCommand && !commandNamed && invocation.inputFed)
        note(ShellEffect::unreadable);
    if (grammar.runs == Runs::line) {
        const WordSpan rest = words.subspan(command);
        const auto inputs = std::find_if(rest.begin(), rest.end(),
                                         [](const Word& w) { return w.text.startsWith(QStringLiteral(":::")); });
        const WordSpan line = rest.first(inputs - rest.begin());
        // With no command of its own, it runs what its input or arguments give it; ssh its input.
        if (line.empty() && (name == u"parallel" || (invocation.inputFed && name != u"watch")))
            note(ShellEffect::unreadable);
        if (line.empty())
            return std::nullopt;
        if (name == u"parallel" && line.front().text.contains(u'{'))
            note(ShellEffect::unreadable);
        // Words the shell reads back as themselves are the command already: read them in place, rather
        // than the line again, so that such programs running each other stay linear.
        if (std::all_of(line.begin(), line.end(), readsBackAsItself) && !isAssignment(line.front())
            && !ShellCommandParser::isKeyword(line.front().text))
            examineInvocation(line, 0, invocation);
        else
            examineWordsAsCode(line);
        return std::nullopt;
    }
    if (name == u"xargs") {
        // The command reads nothing from xargs' input; that input becomes its arguments.
        invocation.inputFed = false;
        invocation.fed.clear();
        invocation.overEveryFile = true;
        static const QStringList replacing{"-I", "-i", "--replace"};
        if (parsed.has(replacing)) {
            const std::optional<Word> placeholder = parsed.value(replacing);
            invocation.placeholder = placeholder ? placeholder->text : QStringLiteral("{}");
        }
    }
    return command;
}

void Examination::examineSshSettings(const ShellArguments& parsed)
{
    static const QRegularExpression runs(
        QStringLiteral("^\\s*(ProxyCommand|LocalCommand|KnownHostsCommand|RemoteCommand)\\s*[= ]\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const Word& setting : parsed.values({"-o"})) {
        const QRegularExpressionMatch match = runs.match(setting.text);
        if (match.hasMatch())
            examineCode({match.captured(2), false, setting.expands});
    }
}

void Examination::examineCommand(const QString& name, WordSpan words, qsizetype at, const Invocation& invocation)
{
    const WordSpan arguments = words.subspan(at + 1);
    const Program* program = ShellPrograms::find(name);
    const bool readsWords = !program
        || (program->readsOperands
            && (program->readsOnlyWith.isEmpty()
                || ShellArguments(arguments, program->grammar).has(program->readsOnlyWith)));
    if (readsWords && std::any_of(arguments.begin(), arguments.end(), [](const Word& w) {
            return ShellPaths::holdsSecrets(w.text);
        }))
        note(ShellEffect::secrets);
    const Language* language = ShellInterpreters::find(name);
    if (program)
        examineProgram(name, *program, arguments, invocation);
    else if (!language && !ShellWrappers::find(name))
        examineUnknown(arguments);
    if (language)
        examineInterpreter(*language, words, at, invocation);
}

// A program no table knows may do anything its words ask: when they name a program that deletes,
// erases or runs code, or a file that runs later, it can't be checked.
void Examination::examineUnknown(WordSpan arguments)
{
    if (std::any_of(arguments.begin(), arguments.end(),
                    [](const Word& word) { return ShellUnknownWords::mayRunRisky(word.text); }))
        note(ShellEffect::unreadable);
}

// What a program's row says its words do; a subcommand's row reads the words after it.
void Examination::examineProgram(const QString& name, const Program& program, WordSpan arguments,
                                 const Invocation& invocation)
{
    if (ShellPrograms::judgedByName(program)) {
        if (program.effect)
            note(*program.effect);
        return;
    }
    ShellArguments::Grammar grammar = program.grammar;
    if (program.subcommands)
        grammar.lastOperand = 0;
    const ShellArguments parsed(arguments, grammar);
    if (!program.harmlessWith.isEmpty() && parsed.has(program.harmlessWith)
        && (program.harmfulWith.isEmpty() || !parsed.has(program.harmfulWith)))
        return;
    examineEffects(program, parsed, arguments, invocation);
    examineWithReader(program, parsed, arguments, invocation);
    const qsizetype subcommand = parsed.end();
    if (!program.subcommands || subcommand >= std::ssize(arguments))
        return;
    const QString subcommandName = name + u' ' + arguments[subcommand].text;
    const WordSpan rest = arguments.subspan(subcommand + 1);
    if (const Program* row = ShellPrograms::find(name + QStringLiteral(" *")))
        examineProgram(subcommandName, *row, rest, invocation);
    if (const Program* row = ShellPrograms::find(subcommandName))
        examineProgram(subcommandName, *row, rest, invocation);
}

void Examination::examineEffects(const Program& program, const ShellArguments& parsed, WordSpan arguments,
                                 const Invocation& invocation)
{
    const Words& operands = parsed.operands();
    if (program.effect)
        note(*program.effect);
    for (const ShellPrograms::OptionEffect& option : program.options) {
        const bool given = option.values.isEmpty() ? parsed.has(option.spellings) : [&] {
            const Words values = parsed.values(option.spellings);
            return std::any_of(values.begin(), values.end(),
                               [&](const Word& value) { return option.values.contains(value.text); });
        }();
        if (given && (option.with.isEmpty() || parsed.has(option.with)))
            note(option.effect);
    }
    for (const ShellPrograms::OperandEffect& operand : program.operands) {
        const auto matches = [&](const Word& word) { return ShellArguments::matches(word.text, operand.values); };
        const bool given = operand.position == ShellPrograms::anyOperand
            ? std::any_of(operands.begin(), operands.end(), matches)
            : matches(operands.value(operand.position));
        if (given && (operand.with.isEmpty() || parsed.has(operand.with)))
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
    m_unpacks = m_unpacks || unpacks(program, parsed);
    if (program.lockingMode) {
        const ShellModeChange change(program, parsed);
        if (change.locksOwnerOut())
            note(*program.lockingMode);
        if (change.opensSecret())
            note(ShellEffect::secrets);
    }
    if (invocation.overEveryFile && program.overEveryFile)
        note(*program.overEveryFile);
    if (program.nullOperand) {
        const qsizetype sources =
            program.nullSourceOnly ? std::max<qsizetype>(0, operands.size() - 1) : operands.size();
        if (std::any_of(operands.begin(), operands.begin() + sources, isNullDevice))
            note(*program.nullOperand);
    }
    examineWrittenOperands(program, parsed);
    for (const QString& file : program.writesFiles)
        noteWrite({file, false, false});
    for (const Word& code : parsed.values(program.code))
        examineCode(code);
    for (const Word& list : parsed.values(program.expanded)) {
        if (list.text.contains(u'$') || list.text.contains(u'`'))
            note(ShellEffect::unreadable);
    }
    for (const Word& word : program.shellPrefixes.isEmpty() ? WordSpan{} : arguments) {
        const QString whole = word.text.trimmed();
        const bool runsWhole = std::any_of(program.shellPrefixes.begin(), program.shellPrefixes.end(),
                                           [&](const QString& prefix) { return whole.startsWith(prefix + u' '); });
        for (const QString& line : runsWhole ? QStringList{whole} : word.text.split(u'\n')) {
            const QString command = line.trimmed();
            for (const QString& prefix : program.shellPrefixes) {
                if (command.startsWith(prefix + u' '))
                    examineCode({command.mid(prefix.size() + 1), word.quoted, word.expands});
            }
        }
    }
    for (const Word& output : parsed.values(program.outputs))
        noteWrite(output, program.outputReplaces);
}

void Examination::examineWithReader(const Program& program, const ShellArguments& parsed, WordSpan arguments,
                                    const Invocation& invocation)
{
    using Reader = ShellPrograms::Reader;
    switch (program.reader) {
    case Reader::none:
        break;
    case Reader::find:
        examineFind(arguments);
        break;
    case Reader::git:
        examineGit(parsed, arguments);
        break;
    case Reader::sed:
        examineSed(parsed, invocation);
        break;
    case Reader::awk:
        examineAwk(parsed, invocation);
        break;
    case Reader::trap:
        examineTrap(arguments);
        break;
    case Reader::alias:
        for (const Word& argument : arguments) {
            if (argument.text.contains(u'='))
                examineCode({argument.text.section(u'=', 1), argument.quoted, argument.expands});
        }
        break;
    case Reader::declaration:
        for (const Word& argument : arguments) {
            if (isAssignment(argument))
                examineAssignment(argument);
        }
        break;
    case Reader::bus:
        for (const ShellEffect effect : ShellBusServices::effects(arguments))
            note(effect);
        break;
    case Reader::picksProcesses:
        m_listFlows = ShellProcessPicks::picksEveryProgram(program, parsed);
        break;
    case Reader::listsProcesses:
        m_listFlows = ShellProcessPicks::listsEveryProgram(parsed);
        break;
    case Reader::statements:
        examineStatements(program, parsed, invocation);
        break;
    case Reader::search:
        examineSearch(parsed, invocation);
        break;
    case Reader::killsPicked:
        if (ShellProcessPicks::picksEveryProgram(program, parsed))
            note(ShellEffect::endsSession);
        break;
    case Reader::killsListed:
        m_listsEveryProgram = m_listsEveryProgram || (invocation.overEveryFile && m_listFlows);
        m_killsListed = m_killsListed || invocation.overEveryFile
            || std::any_of(parsed.operands().begin(), parsed.operands().end(),
                           [](const Word& operand) { return operand.expands; });
        break;
    }
}

// The files a program writes: operands, a folder it copies, unpacks or downloads into, and the names
// it writes there.
void Examination::examineWrittenOperands(const Program& program, const ShellArguments& parsed)
{
    using Written = ShellPrograms::Written;
    const Words& operands = parsed.operands();
    const bool keeps = (!program.replacesOnlyWith.isEmpty() && !parsed.has(program.replacesOnlyWith))
        || (!program.replacesNotWith.isEmpty() && parsed.has(program.replacesNotWith));
    std::optional<ShellEffect> replacing;
    if (!keeps)
        replacing = program.writtenReplaces;
    if (!program.writtenKey.isEmpty()) {
        for (const Word& operand : operands) {
            if (operand.text.startsWith(program.writtenKey))
                noteWrite({operand.text.mid(program.writtenKey.size()), operand.quoted, operand.expands},
                          program.writtenReplaces);
        }
    }
    const std::optional<Word> folder =
        program.targetFolder.isEmpty() ? std::nullopt : parsed.value(program.targetFolder);
    if (program.written == Written::last) {
        // Into the folder an option names, or onto the last operand, which may be a folder too.
        const qsizetype sources = folder ? operands.size() : std::max<qsizetype>(operands.size() - 1, 0);
        std::optional<Word> target = folder;
        if (!folder && sources > 0)
            target = operands.last();
        if (target)
            noteWrite(*target, replacing);
        for (qsizetype k = 0; target && k < sources; ++k)
            noteWriteInto(*target, operands[k]);
        // A folder copied onto a folder that is no target folder (cp -rT) merges what it holds there.
        if (target && !folder && parsed.has({"-T", "--no-target-directory"})
            && parsed.has({"-r", "-R", "-a", "--recursive", "--archive"}))
            noteUnknownNamesInto(*target, replacing);
    } else if (program.written == Written::all) {
        for (const Word& file : operands)
            noteWrite(file, replacing);
    } else if (program.written == Written::second && operands.size() >= 2) {
        noteWrite(operands[1], replacing);
    }
    if (folder && unpacks(program, parsed))
        noteUnknownNamesInto(*folder, replacing);
    if ((program.savesUrls && !parsed.has(program.outputs))
        || (!program.savesUrlsWith.isEmpty() && parsed.has(program.savesUrlsWith))) {
        for (const Word& operand : operands) {
            if (!operand.text.contains(QStringLiteral("://")))
                continue;
            const Word url{operand.text.section(u'?', 0, 0), false, operand.expands};
            if (folder) {
                noteWrite(*folder);
                noteWriteInto(*folder, url);
            } else {
                noteWrite({commandName(url.text), false, url.expands});
            }
        }
    }
}

// A copy of `source` written into `folder` under its own name, a remote one's ("host:.bashrc") too;
// a source that names what a folder holds (".../", "dir/.", "host:", a pattern) writes names the line
// doesn't show.
void Examination::noteWriteInto(const Word& folder, const Word& source)
{
    const QString name = commandName(source.text).section(u':', -1);
    if (source.globs || name.isEmpty() || name == u"." || name == u".." || name.contains(u'$') || name.contains(u'`')) {
        noteUnknownNamesInto(folder, std::nullopt);
        return;
    }
    // What the folder is, and what writing into it replaces, were noted with it; the entry is judged
    // where it lands, and a folder copied there may hold what runs later (a ".config" of dotfiles).
    const QString entry = folder.text + u'/' + name;
    remember(entry);
    if (ShellPaths::reachesRunsLaterFromHome(entry))
        note(ShellEffect::unreadable);
}

// Files the line doesn't name written into a folder: what runs later, if the folder may hold it, and
// what was there when the program replaces it unasked, but in a temporary folder.
void Examination::noteUnknownNamesInto(const Word& folder, std::optional<ShellEffect> replacing)
{
    if (ShellPaths::runsLater(folder.text) || ShellPaths::holdsRunsLater(folder.text))
        note(ShellEffect::unreadable);
    if (replacing && !ShellPaths::isTemporary(folder.text))
        note(*replacing);
}

// trap [--] ACTION SIGNAL… runs ACTION later; "-" and "" only reset or ignore, and -l and -p only print.
void Examination::examineTrap(WordSpan arguments)
{
    const bool dashes = !arguments.empty() && arguments.front().text == u"--";
    const WordSpan operands = arguments.subspan(dashes ? 1 : 0);
    if (operands.size() >= 2 && (dashes || !isOption(operands[0])) && operands[0].text != u"-"
        && !operands[0].text.isEmpty())
        note(ShellEffect::unreadable);
}

void Examination::examineFind(WordSpan arguments)
{
    static const QStringList actions{"-exec", "-execdir", "-ok", "-okdir"};
    static const QStringList writers{"-fprint", "-fprint0", "-fprintf", "-fls"};
    // The folders it starts from come before its expression; an action run on what it finds in a
    // secret folder is handed the secrets.
    const auto expression = std::find_if(arguments.begin(), arguments.end(), [](const Word& word) {
        return word.text.startsWith(u'-') || word.text == u"(" || word.text == u"!";
    });
    const bool inSecrets = std::any_of(arguments.begin(), expression,
                                       [](const Word& word) { return ShellPaths::holdsSecrets(word.text); });
    for (qsizetype k = 0; k < std::ssize(arguments); ++k) {
        if (arguments[k].text == u"-delete")
            note(ShellEffect::deletes);
        if (writers.contains(arguments[k].text) && k + 1 < std::ssize(arguments))
            noteWrite(arguments[k + 1], ShellEffect::erases);
        if (!actions.contains(arguments[k].text))
            continue;
        if (inSecrets)
            note(ShellEffect::secrets);
        qsizetype end = k + 1;
        while (end < std::ssize(arguments) && arguments[end].text != u";" && arguments[end].text != u"+")
            ++end;
        examineInvocation(arguments.subspan(k + 1, end - k - 1), 0, {false, {}, QStringLiteral("{}"), true});
        k = end;
    }
}

// git's own settings given on its line, and the subcommands that run commands; what a subcommand
// does otherwise is its row's.
void Examination::examineGit(const ShellArguments& parsed, WordSpan arguments)
{
    for (const Word& setting : parsed.values({"-c"}))
        examineGitSetting(setting.text.section(u'=', 0, 0),
                          {setting.text.section(u'=', 1), setting.quoted, setting.expands});
    if (parsed.value({"--exec-path"}) || parsed.has({"--config-env"}))
        note(ShellEffect::unreadable);
    if (parsed.end() >= std::ssize(arguments))
        return;
    const QString subcommand = arguments[parsed.end()].text;
    const WordSpan rest = arguments.subspan(parsed.end() + 1);
    const Words restOperands = ShellArguments(rest, {}).operands();
    if (subcommand == u"config") {
        // "git config set KEY VALUE" as newer gits spell it, or "git config KEY VALUE"; the value is
        // the word after the key, whatever it begins with.
        const qsizetype key = restOperands.value(0).text == u"set" ? 1 : 0;
        const auto keyWord = key < restOperands.size()
            ? std::find_if(rest.begin(), rest.end(),
                           [&](const Word& word) { return word.text == restOperands[key].text; })
            : rest.end();
        if (keyWord != rest.end() && keyWord + 1 != rest.end())
            examineGitSetting(keyWord->text, *(keyWord + 1));
    } else if (subcommand == u"bisect" && !rest.empty() && rest.front().text == u"run") {
        examineInvocation(rest, 1, {});
    } else if (subcommand == u"submodule" && restOperands.value(0).text == u"foreach") {
        examineWordsAsCode(restOperands.mid(1));
    }
}

// A setting of git's given a value on its line that makes it run a program, as the net's rule has
// it; an alias's shell command is read as code, and its other words for the settings they set.
void Examination::examineGitSetting(const QString& key, const Word& value)
{
    const QString lowered = key.toLower();
    if (lowered.startsWith(QStringLiteral("alias."))) {
        if (value.text.startsWith(u'!'))
            examineCode({value.text.mid(1), value.quoted, value.expands});
        else if (value.expands || aliasSetsSettings(value.text))
            note(ShellEffect::unreadable);
    } else if (WorkPlaces::runsProgram(lowered, value.expands ? QStringLiteral("!") : value.text)) {
        // A value known only when it runs may be a shell command.
        note(ShellEffect::unreadable);
    }
}

void Examination::examineSed(const ShellArguments& parsed, const Invocation& invocation)
{
    if (invocation.inputFed && parsed.has({"-n", "--quiet", "--silent"}))
        m_listFlows = false;
    Words scripts = parsed.values({"-e", "--expression"});
    const Words scriptFiles = parsed.values({"-f", "--file"});
    for (const Word& file : scriptFiles)
        examineProgramFile(file);
    Words files = parsed.operands();
    if (scripts.isEmpty() && scriptFiles.isEmpty() && !files.isEmpty())
        scripts.append(files.takeFirst());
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
    if (parsed.has({"-i", "--in-place"})) {
        for (const Word& file : files)
            noteWrite(file, ShellEffect::erases);
    }
}

void Examination::examineAwk(const ShellArguments& parsed, const Invocation& invocation)
{
    if (parsed.has({"-l", "--load", "-i", "--include", "-E", "--exec"}))
        note(ShellEffect::unreadable);
    const Words programFiles = parsed.values({"-f", "--file"});
    for (const Word& file : programFiles)
        examineProgramFile(file);
    Words programs = parsed.values({"-e", "--source"});
    if (programs.isEmpty() && programFiles.isEmpty() && !parsed.operands().isEmpty())
        programs.append(parsed.operands().first());
    if (std::any_of(programs.begin(), programs.end(), [](const Word& program) {
            return program.expands || ShellInlineCode::awkReachesOutside(program.text);
        }))
        note(ShellEffect::unreadable);
    if (invocation.inputFed && std::any_of(programs.begin(), programs.end(), [](const Word& program) {
            return ShellInlineCode::awkPicksLines(program.text);
        }))
        m_listFlows = false;
}

// The statements a database client is given on its line or its input.
void Examination::examineStatements(const Program& program, const ShellArguments& parsed, const Invocation& invocation)
{
    Words texts = parsed.values(program.statements) + invocation.fed;
    if (program.statementOperands >= 0)
        texts += parsed.operands().mid(program.statementOperands);
    for (const Word& text : texts) {
        const ShellDatabaseStatements::Effects effects = ShellDatabaseStatements::read(text.text);
        if (effects.destroysData)
            note(ShellEffect::deletes);
        if (effects.runsCommands)
            note(ShellEffect::unreadable);
    }
}

// A credential's name looked for where programs keep their settings finds the credentials there;
// a search of a list picks the lines it names, unless it leaves them out (-v).
void Examination::examineSearch(const ShellArguments& parsed, const Invocation& invocation)
{
    if (invocation.inputFed && !parsed.has({"-v", "--invert-match"}))
        m_listFlows = false;
    Words patterns = parsed.values({"-e", "--regexp"});
    Words paths = parsed.operands();
    if (patterns.isEmpty() && !parsed.has({"-f", "--file"}) && !paths.isEmpty())
        patterns.append(paths.takeFirst());
    if (std::any_of(patterns.begin(), patterns.end(), [](const Word& pattern) { return namesCredential(pattern.text); })
        && std::any_of(paths.begin(), paths.end(),
                       [](const Word& path) { return ShellPaths::keepsSettings(path.text); }))
        note(ShellEffect::secrets);
}

void Examination::examineProgramFile(const Word& file)
{
    if (file.text == u"-" || isUnseenProgram(file))
        note(ShellEffect::unreadable);
}

void Examination::examineInterpreter(const Language& language, WordSpan words, qsizetype at,
                                     const Invocation& invocation)
{
    using Code = ShellInterpreters::Code;
    static const QRegularExpression lineNumber(QStringLiteral("^\\+([0-9]*|/.*)$"));
    if (language.plusCommands && std::any_of(words.begin() + at + 1, words.end(), [](const Word& word) {
            return word.text.startsWith(u'+') && !lineNumber.match(word.text).hasMatch();
        })) {
        note(ShellEffect::unreadable);
        return;
    }
    const ShellArguments parsed(words, language.options, at + 1);
    if (parsed.has(language.unreadableCode) || (language.shellOptions && parsed.has({"-i"}))) {
        note(ShellEffect::unreadable);
        return;
    }
    const qsizetype program = parsed.end();
    const bool readsInput = parsed.has(language.inputs);
    bool programGiven = false;
    if (parsed.has(language.codeGiven)) {
        if (language.code == Code::posixShell) {
            if (program < std::ssize(words))
                examineCode(words[program]);
            return;
        }
        const std::optional<Word> code = parsed.value(language.codeGiven);
        if (language.code == Code::opaque || !code || code->expands || code->text.contains(u'!'))
            note(ShellEffect::unreadable);
        programGiven = true;
    }
    for (const Word& file : parsed.values(language.programFiles))
        examineProgramFile(file);
    programGiven = programGiven || parsed.has(language.programFiles);
    if (const std::optional<Word> module = parsed.value(language.modules)) {
        // A module run as a program is its program's row, when it has one.
        if (const Program* row = ShellPrograms::find(module->text))
            examineProgram(module->text, *row, words.subspan(program), invocation);
        programGiven = true;
    }
    if (!programGiven && language.operandIsProgram && program < std::ssize(words) && words[program].text != u"-"
        && !readsInput) {
        examineProgramFile(words[program]);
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
