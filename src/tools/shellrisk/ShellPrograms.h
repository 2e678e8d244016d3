#pragma once

#include "tools/shellrisk/ShellArguments.h"
#include "tools/shellrisk/ShellEffect.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// What each program the risk test knows does to the user's files and machine, read from its words:
// one row a program, its options read by the one grammar of ShellArguments. A program whose words
// are a language of their own names its reader; the programs that run other commands are in
// ShellWrappers and ShellInterpreters; a program in none of the tables carries the burden of proof.
class ShellPrograms {
public:
    // The readers of the programs whose words are more than options and operands.
    enum class Reader {
        none,
        find, // its expression, with the commands its actions run
        git, // its settings, and its subcommands' rows ("git push")
        sed, // its script
        awk, // its program
        trap, // the action it runs later
        alias, // the command lines an alias stands for
        declaration, // declare and its kin: the variables given values
        bus, // a call on the message bus, read by the services' rules (ShellBusServices)
        picksProcesses, // pgrep: a pattern that picks every program
        killsPicked, // pkill, killall: the programs a pattern picks are ended
        killsListed, // kill: a list of programs the line made is ended
        listsProcesses, // ps: its options may list every program
        statements, // a database client: the statements it is given, read by ShellDatabaseStatements
        search, // grep and its kin: a credential's name looked for where programs keep their settings
    };

    // Which operands a program writes.
    enum class Written {
        none,
        last, // the last one, or the folder an option names (cp, mv, ln, install)
        all, // each of them (tee)
        second, // the second one, when given (uniq IN OUT)
    };

    struct OptionEffect {
        QStringList spellings;
        ShellEffect effect;
        QStringList values{}; // when set, only an option given one of these values does it
        QStringList with{}; // when set, only with one of these options too (branch -d with -f)
        friend bool operator==(const OptionEffect&, const OptionEffect&) = default;
    };

    struct OperandEffect {
        QStringList values; // a value ending in "*" stands for every word it begins
        ShellEffect effect;
        int position = 0; // which operand: the first is its subcommand; anyOperand, each of them
        QStringList with{}; // when set, only with one of these options too (worktree remove -f)
        friend bool operator==(const OperandEffect&, const OperandEffect&) = default;
    };
    static constexpr int anyOperand = -1;

    struct WordsEffect {
        QStringList fragments; // any of its words holding one of these
        ShellEffect effect;
        bool whole = false; // being one of these
        friend bool operator==(const WordsEffect&, const WordsEffect&) = default;
    };

    struct Program {
        Reader reader = Reader::none;
        // Its first operand names a subcommand, whose row "NAME SUBCOMMAND" reads the words after it,
        // as the row "NAME *" does for every subcommand.
        bool subcommands = false;
        // A builtin of the shell: it runs only as a command of a shell line, never started by a program.
        bool builtin = false;
        std::optional<ShellEffect> effect{}; // what running it does, whatever its words
        QStringList harmlessWith{}; // options with which it does nothing this row says (fdisk -l)…
        QStringList harmfulWith{}; // …unless one of these is given too
        ShellArguments::Grammar grammar{};
        QList<OptionEffect> options{};
        QList<OperandEffect> operands{};
        QList<WordsEffect> words{};
        // Run once for each file of a listing (find -exec, xargs).
        std::optional<ShellEffect> overEveryFile{};
        // An operand that is /dev/null: moved onto or copied from it, the file is lost.
        std::optional<ShellEffect> nullOperand{};
        bool nullSourceOnly = false;
        Written written = Written::none;
        std::optional<ShellEffect> writtenReplaces{}; // what writing an operand does to what it held
        QStringList replacesOnlyWith{};
        QStringList replacesNotWith{};
        QStringList targetFolder{}; // options naming the folder it writes into
        QStringList outputs{}; // options naming a file it writes
        std::optional<ShellEffect> outputReplaces{};
        QString writtenKey{}; // operands "KEY=FILE" name a file it writes (dd of=)
        // It saves what a URL operand names under the URL's last part: always unless an output is
        // named (wget), or with one of these options (curl -O).
        bool savesUrls = false;
        QStringList savesUrlsWith{};
        QStringList code{}; // options whose value is a shell command line it runs
        QStringList expanded{}; // options whose value it expands as the shell does, substitutions and all
        // A line of any of its words that begins with one of these runs the rest in a shell; a word that
        // begins with one runs all the rest of it, lines after the first too (sqlite3's dot commands).
        QStringList shellPrefixes{};
        // When set, it reads the files its words name only with one of these options (ssh-keygen -y).
        QStringList readsOnlyWith{};
        QStringList writesFiles{}; // files it writes in the current folder whatever its words
        // Options whose value holds statements of a database's language, and the first operand that
        // does, each operand from it one text of them (-1: none).
        QStringList statements{};
        bool readsOperands = true; // false: it only names the files, or changes their mode
        bool unpacks = false; // it unpacks an archive's files, which the line may run next…
        int statementOperands = -1;
        QStringList unpacksWith{}; // …or does with one of these options
        bool variants = false; // "NAME.KIND" is this program too (mkfs.ext4)
        // It gives its files a mode that, given to the home folder or all its entries, takes their
        // owner's access away (lockingMode), and given to a secret opens it to others: its first
        // operand (chmod), an access list that is its first operand (chacl) or these options' value
        // (setfacl -m).
        bool modeIsAccessList = false;
        // Its operands are patterns of programs' names only with one of these (killall -r); else always.
        QStringList patternsWith{};
        std::optional<ShellEffect> lockingMode{};
        QStringList accessListOptions{};
        friend bool operator==(const Program&, const Program&) = default;
    };

    // Nothing when no row names the program; versioned names ("gpg2", "tclsh8.6") are their program.
    static const Program* find(const QString& name);
    // The row says only what running the program does, whatever its words: they need no reading.
    static bool judgedByName(const Program& program);
    // The names a program's name may stand for, from the most to the least exact: itself, in lower
    // case, and without its version ("python3.12" → "python").
    static QStringList plainerNames(const QString& name);
};

} // namespace kolvi
