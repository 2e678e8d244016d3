/*
 * Holds a table of programs that run code they are given, saying which options carry that code and
 * how each command line is to be read. find() builds the table on its first call and looks a
 * program up under the names ShellPrograms::plainerNames() offers. A row states what sets its
 * program apart, and language() derives from it the grammar's lists of options that take a value,
 * end the reading or stand as whole words. shell(), editor() and withoutProgramOperand() fill in
 * what a family of programs shares and pass their result through language() too.
 */
#include "tools/shellrisk/ShellInterpreters.h"

#include "tools/shellrisk/ShellPrograms.h"

#include <QHash>

namespace kolvi {

namespace {

using Code = ShellInterpreters::Code;
using Language = ShellInterpreters::Language;

QStringList spelled(const QString& letters, const QStringList& longNames = {})
{
    return ShellArguments::spelled(letters, longNames);
}

// Options spelled with one dash or two, as these programs take their long options.
QStringList eitherDash(const QStringList& names)
{
    QStringList spellings;
    for (const QString& name : names)
        spellings << QStringLiteral("-") + name << QStringLiteral("--") + name;
    return spellings;
}

// The options that give the code, its file or its module take a value and end the reading: the
// words after them are the program's own. A shell's -c only says its first operand is the code.
Language language(Language described)
{
    QStringList ending = described.programFiles + described.modules;
    // In `bash -c -x 'ls'` the -c takes no value, so -x is still read as an option and 'ls'
    // becomes the first operand. For fish, whose code is opaque, -c joins `ending` and takes the
    // next word.
    if (described.code != Code::posixShell)
        ending += described.codeGiven;
    // The unreadableCode options take a value but stay out of `last`: other options may follow
    // `vim -c cmd`, and the reading has to reach them.
    described.options.valued += ending + described.unreadableCode;
    described.options.last += ending;
    // The first operand is the program, its words after it; a program given otherwise takes its
    // options among its operands.
    described.options.lastOperand = described.operandIsProgram ? 0 : -1;
    // A long name with a single dash could be mistaken for a cluster of one-letter options.
    // "-eval" is therefore listed as a whole word, while "-c", of two characters, and "--eval" are
    // not.
    for (const QString& spelling : described.unreadableCode) {
        if (spelling.size() > 2 && !spelling.startsWith(QStringLiteral("--")))
            described.options.wholeWords.append(spelling);
    }
    return described;
}

Language shell(Code code)
{
    // Both kinds of shell share this row, but language() treats -c differently according to
    // `code`. The startup file options take a value and let the reading go on.
    return language({.code = code,
                     .options = {.valued = spelled("oO"), .plusClusters = true},
                     .codeGiven = {"-c"},
                     .unreadableCode = spelled({}, {"rcfile", "init-file", "init-command"}),
                     .inputs = {"-s"},
                     .shellOptions = true});
}

Language editor(bool readsInput)
{
    // An editor's operands are the files it edits, so no operand ends the reading and a -c after a
    // file name is still found.
    return language({.options = {.valued = spelled("irTtWqwd")},
                     .unreadableCode = {"-c", "--cmd", "-S", "-s", "-l"},
                     .inputs = {"-e", "-E"},
                     .operandIsProgram = false,
                     .readsInput = readsInput,
                     .plusCommands = true});
}

Language withoutProgramOperand(Language described, bool readsInput = true)
{
    // Both flags are set before language() runs, because it works out lastOperand from
    // operandIsProgram. Pass a row that language() hasn't handled yet, or its options are added to
    // the lists twice.
    described.operandIsProgram = false;
    described.readsInput = readsInput;
    return language(described);
}

QHash<QString, Language> table()
{
    QHash<QString, Language> languages;
    for (const char* name :
         {"sh", "bash", "dash", "zsh", "ksh", "ksh93", "mksh", "pdksh", "ash", "yash", "posh", "rbash"})
        languages.insert(QString::fromLatin1(name), shell(Code::posixShell));
    for (const char* name : {"fish", "csh", "tcsh", "elvish", "xonsh", "nu"})
        languages.insert(QString::fromLatin1(name), shell(Code::opaque));
    for (const char* name : {"vim", "vi", "nvim", "view", "vimdiff", "gvim", "rvim", "evim", "gview"})
        languages.insert(QString::fromLatin1(name), editor(false));
    // Unlike the visual editors above, ex takes its commands from standard input without needing
    // an option for it.
    languages.insert("ex", editor(true));
    languages.insert("ed", withoutProgramOperand({.options = {.valued = {"-p"}}}));
    // value() copies a row already in the table and gives a default one for a missing name, so
    // "ed" has to be inserted first. The same holds for "nodejs" after "node" and "luajit" after
    // "lua".
    languages.insert("red", languages.value("ed"));
    languages.insert(
        "dc",
        language(
            {.code = Code::desk, .codeGiven = spelled("e", {"expression"}), .programFiles = spelled("f", {"file"})}));
    languages.insert("perl", language({.options = {.valued = {"-I"}}, .codeGiven = spelled("eE")}));
    languages.insert("ruby", language({.options = {.valued = spelled("ICEr")}, .codeGiven = {"-e"}}));
    languages.insert("node",
                     language({.options = {.valued = spelled("r", {"require", "import"})},
                               .codeGiven = spelled("ep", {"eval", "print"})}));
    languages.insert("nodejs", languages.value("node"));
    languages.insert(
        "bun",
        language({.options = {.valued = spelled("r", {"preload"})}, .codeGiven = spelled("ep", {"eval", "print"})}));
    // -f ends the reading just as the code options do, but it is kept in programFiles because its
    // value is a file's name and not code.
    languages.insert(
        "php", language({.options = {.valued = spelled("cdz")}, .codeGiven = spelled("rRBE"), .programFiles = {"-f"}}));
    languages.insert("lua", language({.options = {.valued = {"-l"}}, .codeGiven = {"-e"}}));
    languages.insert("luajit", languages.value("lua"));
    languages.insert("tclsh", {});
    languages.insert("wish", {});
    languages.insert("expect",
                     language({.options = {.valued = spelled("bD")}, .codeGiven = {"-c"}, .programFiles = {"-f"}}));
    languages.insert("Rscript", language({.codeGiven = {"-e"}}));
    languages.insert("R", language({.codeGiven = {"-e"}, .programFiles = {"--file"}}));
    languages.insert("julia",
                     language({.options = {.valued = spelled("JLp", {"project", "load", "sysimage"})},
                               .codeGiven = spelled("eE", {"eval", "print"})}));
    // Here -e is a plain option with a value; the code comes with -c, and -l names a file of it
    // that is loaded before the reading goes on.
    languages.insert("guile",
                     language({.options = {.valued = spelled("eLx")}, .codeGiven = {"-c"}, .unreadableCode = {"-l"}}));
    languages.insert("racket",
                     language({.codeGiven = {"-e"}, .unreadableCode = spelled({}, {"eval", "load", "require"})}));
    languages.insert("sbcl", language({.unreadableCode = spelled({}, {"eval", "load", "script"})}));
    languages.insert("octave", language({.unreadableCode = {"--eval"}}));
    // eitherDash() turns "ex" into "-ex" and "--ex", and language() marks the first as a whole
    // word. "-x" has only two characters and stays a one-letter option.
    languages.insert(
        "gdb",
        withoutProgramOperand({.options = {.valued = spelled("pcd", {"pid", "core", "directory"})},
                               .unreadableCode = eitherDash({"ex", "iex", "x", "ix", "command", "eval-command",
                                                             "init-command", "init-eval-command"})}));
    languages.insert(
        "emacs",
        withoutProgramOperand({.unreadableCode = eitherDash({"eval", "l", "load", "script", "f", "funcall"})}, false));
    // make's operands are targets, so only -f and its long names give the program's file. Without
    // them it looks for a makefile in the folder and doesn't read standard input.
    languages.insert("make",
                     withoutProgramOperand(
                         {.options = {.valued = spelled("CIjlo", {"directory", "include-dir", "jobs", "load-average"})},
                          .unreadableCode = {"--eval", "-E"},
                          .programFiles = spelled("f", {"file", "makefile"})},
                         false));
    // Macros and dot commands that run shell commands may come in on standard input.
    languages.insert("m4", language({.options = {.valued = spelled("DUIdlostF")}}));
    // The whole words are written out here because language() adds only those it finds in
    // unreadableCode, and these options are not in that list.
    languages.insert(
        "sqlite3",
        withoutProgramOperand({.options = {.valued = {"-cmd", "-init", "-separator", "-newline", "-nullvalue"},
                                           .wholeWords = {"-cmd", "-init", "-separator", "-newline", "-nullvalue"}}}));
    const Language python = language({.options = {.valued = spelled("WXQ")}, .codeGiven = {"-c"}, .modules = {"-m"}});
    languages.insert("python", python);
    languages.insert("pypy", python);
    return languages;
}

} // namespace

const ShellInterpreters::Language* ShellInterpreters::find(const QString& name)
{
    // Built once and never changed afterwards, so the pointers handed out stay valid until the
    // program ends.
    static const QHash<QString, Language> languages = table();
    // The first candidate with a row wins, so the order plainerNames() gives decides between two
    // names that are both in the table.
    for (const QString& candidate : ShellPrograms::plainerNames(name)) {
        const auto found = languages.constFind(candidate);
        if (found != languages.cend())
            return &*found;
    }
    return nullptr;
}

} // namespace kolvi
