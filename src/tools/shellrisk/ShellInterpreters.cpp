#include "tools/shellrisk/ShellInterpreters.h"

#include "tools/shellrisk/ShellPrograms.h"

#include <QHash>

namespace kolvi {

namespace {

using Code = ShellInterpreters::Code;
using Language = ShellInterpreters::Language;

Language shell(Code code)
{
    Language language{.code = code,
                      .codeLetters = "c",
                      .codeOptions = {"rcfile", "init-file", "init-command"},
                      .argumentLetters = "oO"};
    language.inputLetters = "s";
    language.shellOptions = true;
    return language;
}

Language editor(bool readsInput)
{
    Language language{.code = Code::opaque, .codeOptions = {"c", "cmd", "S", "s", "l"}, .argumentLetters = "irTtWqwd"};
    language.inputLetters = "eE";
    language.operandIsProgram = false;
    language.readsInput = readsInput;
    language.plusCommands = true;
    return language;
}

Language withoutProgramOperand(Language language, bool readsInput = true)
{
    language.operandIsProgram = false;
    language.readsInput = readsInput;
    return language;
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
    languages.insert("ex", editor(true));
    languages.insert("ed", withoutProgramOperand({.code = Code::opaque, .argumentLetters = "p"}));
    languages.insert("red", withoutProgramOperand({.code = Code::opaque, .argumentLetters = "p"}));
    languages.insert("dc",
                     {.code = Code::desk,
                      .codeLetters = "e",
                      .codeOptions = {"expression"},
                      .fileLetters = "f",
                      .fileOptions = {"file"}});
    languages.insert("perl", {.code = Code::opaque, .codeLetters = "eE", .argumentLetters = "I"});
    languages.insert("ruby", {.code = Code::opaque, .codeLetters = "e", .argumentLetters = "ICEr"});
    languages.insert("node",
                     {.code = Code::opaque,
                      .codeLetters = "ep",
                      .codeOptions = {"eval", "print"},
                      .argumentLetters = "r",
                      .argumentOptions = {"require", "import"}});
    languages.insert("nodejs", languages.value("node"));
    languages.insert("bun",
                     {.code = Code::opaque,
                      .codeLetters = "ep",
                      .codeOptions = {"eval", "print"},
                      .argumentLetters = "r",
                      .argumentOptions = {"preload"}});
    languages.insert("php",
                     {.code = Code::opaque, .codeLetters = "rRBE", .argumentLetters = "cdz", .fileLetters = "f"});
    languages.insert("lua", {.code = Code::opaque, .codeLetters = "e", .argumentLetters = "l"});
    languages.insert("tclsh", {});
    languages.insert("wish", {});
    languages.insert("expect", {.code = Code::opaque, .codeLetters = "c", .argumentLetters = "bD", .fileLetters = "f"});
    languages.insert("Rscript", {.code = Code::opaque, .codeLetters = "e"});
    languages.insert("R", {.code = Code::opaque, .codeLetters = "e", .fileOptions = {"file"}});
    languages.insert("julia",
                     {.code = Code::opaque,
                      .codeLetters = "eE",
                      .codeOptions = {"eval", "print"},
                      .argumentLetters = "JLp",
                      .argumentOptions = {"project", "load", "sysimage"}});
    languages.insert("guile",
                     {.code = Code::opaque, .codeLetters = "c", .codeOptions = {"l"}, .argumentLetters = "eLx"});
    languages.insert("racket", {.code = Code::opaque, .codeLetters = "e", .codeOptions = {"eval", "load", "require"}});
    languages.insert("sbcl", {.code = Code::opaque, .codeOptions = {"eval", "load", "script"}});
    languages.insert("octave", {.code = Code::opaque, .codeOptions = {"eval"}});
    languages.insert("gdb",
                     withoutProgramOperand({.code = Code::opaque,
                                            .codeOptions = {"ex", "iex", "x", "ix", "command", "eval-command",
                                                            "init-command", "init-eval-command"},
                                            .argumentLetters = "pcd",
                                            .argumentOptions = {"pid", "core", "directory"}}));
    languages.insert(
        "emacs",
        withoutProgramOperand({.code = Code::opaque, .codeOptions = {"eval", "l", "load", "script", "f", "funcall"}},
                              false));
    languages.insert("make",
                     withoutProgramOperand({.code = Code::opaque,
                                            .codeOptions = {"eval", "E"},
                                            .argumentLetters = "CIjlo",
                                            .argumentOptions = {"directory", "include-dir", "jobs", "load-average"},
                                            .fileLetters = "f",
                                            .fileOptions = {"file", "makefile"}},
                                           false));
    // Macros and dot commands that run shell commands may come in on standard input.
    languages.insert("m4", {.code = Code::opaque, .argumentLetters = "DUIdlostF"});
    languages.insert("sqlite3",
                     withoutProgramOperand({.code = Code::opaque,
                                            .argumentOptions = {"cmd", "init", "separator", "newline", "nullvalue"}}));
    return languages;
}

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
    for (const QString& candidate : ShellPrograms::plainerNames(name)) {
        const QString family = familyName(candidate);
        if (family == u"python" || family == u"pypy") {
            Language python{.code = Code::opaque, .codeLetters = "c", .argumentLetters = "WXQ"};
            python.moduleLetters = "m";
            return python;
        }
        const auto found = languages.constFind(family);
        if (found != languages.cend())
            return *found;
    }
    return std::nullopt;
}

} // namespace kolvi
