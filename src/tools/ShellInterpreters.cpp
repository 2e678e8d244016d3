/*
 * Tells, for a program name, how that program can be handed code to run: which options carry code,
 * which take a plain value, whether an operand is itself a program and whether code is read from
 * input. A table built on first use holds one Language row per name, and small helpers fill in
 * what shells, editors and tools without a program operand have in common. A lookup first folds
 * versioned names into a family; Python is answered without the table.
 */
#include "tools/ShellInterpreters.h"

#include <QHash>

namespace kolvi {

namespace {

using Code = ShellInterpreters::Code;
using Language = ShellInterpreters::Language;

// The letters o and O take a value, so in "bash -o pipefail run.sh" the word pipefail is not the
// program and run.sh still is.
Language shell(Code code)
{
    Language language{code, "c", {"rcfile", "init-file", "init-command"}, "oO"};
    language.inputLetters = "s";
    language.shellOptions = true;
    return language;
}

// An editor's operands are files to edit, so operandIsProgram is off; commands come through
// options or a "+command" word instead.
Language editor(bool readsInput)
{
    Language language{Code::opaque, {}, {"c", "cmd", "S", "s", "l"}, "irTtWqwd"};
    language.inputLetters = "eE";
    language.operandIsProgram = false;
    language.readsInput = readsInput;
    language.plusCommands = true;
    return language;
}

// Changes its own copy of the row. The rows for ed, red and gdb keep the default and read input;
// emacs and make pass false.
Language withoutProgramOperand(Language language, bool readsInput = true)
{
    language.operandIsProgram = false;
    language.readsInput = readsInput;
    return language;
}

// Rows are filled by position, so reordering the fields of Language would silently change their
// meaning. In the dc row, e and expression carry code while f and file name a file of it; in the
// make row, directory and jobs are options with a value.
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
    languages.insert("ex", editor(true));
    languages.insert("ed", withoutProgramOperand({Code::opaque, {}, {}, "p"}));
    languages.insert("red", withoutProgramOperand({Code::opaque, {}, {}, "p"}));
    languages.insert("dc", {Code::desk, "e", {"expression"}, {}, {}, "f", {"file"}});
    languages.insert("perl", {Code::opaque, "eE", {}, "I"});
    languages.insert("ruby", {Code::opaque, "e", {}, "ICEr"});
    languages.insert("node", {Code::opaque, "ep", {"eval", "print"}, "r", {"require", "import"}});
    // Copies the node row, so it must come after it: value() returns a default Language for a key
    // that is not there yet.
    languages.insert("nodejs", languages.value("node"));
    languages.insert("bun", {Code::opaque, "ep", {"eval", "print"}, "r", {"preload"}});
    languages.insert("php", {Code::opaque, "rRBE", {}, "cdz", {}, "f"});
    languages.insert("lua", {Code::opaque, "e", {}, "l"});
    languages.insert("tclsh", {});
    languages.insert("wish", {});
    languages.insert("expect", {Code::opaque, "c", {}, "bD", {}, "f"});
    languages.insert("Rscript", {Code::opaque, "e", {}, {}});
    languages.insert("R", {Code::opaque, "e", {}, {}, {}, {}, {"file"}});
    languages.insert("julia", {Code::opaque, "eE", {"eval", "print"}, "JLp", {"project", "load", "sysimage"}});
    languages.insert("guile", {Code::opaque, "c", {"l"}, "eLx"});
    languages.insert("racket", {Code::opaque, "e", {"eval", "load", "require"}, {}});
    languages.insert("sbcl", {Code::opaque, {}, {"eval", "load", "script"}, {}});
    languages.insert("octave", {Code::opaque, {}, {"eval"}, {}});
    languages.insert(
        "gdb",
        withoutProgramOperand({Code::opaque,
                               {},
                               {"ex", "iex", "x", "ix", "command", "eval-command", "init-command", "init-eval-command"},
                               "pcd",
                               {"pid", "core", "directory"}}));
    languages.insert(
        "emacs", withoutProgramOperand({Code::opaque, {}, {"eval", "l", "load", "script", "f", "funcall"}, {}}, false));
    languages.insert("make",
                     withoutProgramOperand({Code::opaque,
                                            {},
                                            {"eval", "E"},
                                            "CIjlo",
                                            {"directory", "include-dir", "jobs", "load-average"},
                                            "f",
                                            {"file", "makefile"}},
                                           false));
    return languages;
}

// Folds by prefix, so python3.11 gives python and lua5.4 gives lua, but luajit gives lua too. Case
// counts, and a name with a directory in front matches no family.
QString familyName(const QString& name)
{
    static const QStringList families{"python", "pypy", "perl", "ruby", "php", "lua"};
    for (const QString& family : families) {
        if (name.startsWith(family))
            return family;
    }
    return name;
}

} // namespace

std::optional<ShellInterpreters::Language> ShellInterpreters::find(const QString& name)
{
    static const QHash<QString, Language> languages = table();
    const QString family = familyName(name);
    // The table has no Python row, so this branch must come before the lookup.
    if (family == u"python" || family == u"pypy") {
        Language python{Code::opaque, "c", {}, "WXQ"};
        python.moduleLetters = "m";
        return python;
    }
    // The caller gets a copy of the row; an unknown or empty name gives nullopt.
    const auto found = languages.constFind(family);
    return found == languages.cend() ? std::nullopt : std::optional<Language>(*found);
}

} // namespace kolvi
