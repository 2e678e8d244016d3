#pragma once

#include "tools/shellrisk/ShellArguments.h"

#include <QString>
#include <QStringList>

namespace kolvi {

// The programs that run code they are given: shells, script interpreters, editors and debuggers
// that take commands, with the options that hand them that code, read by the grammar every table
// shares (ShellArguments). The reading ends at the program's file, or after the option that gives
// the program or its code.
class ShellInterpreters {
public:
    enum class Code {
        opaque, // code the risk test can't read
        posixShell, // shell code it reads as it reads the line itself
        desk, // a desk calculator's: only "!" runs a command
    };

    struct Language {
        Code code = Code::opaque;
        ShellArguments::Grammar options{};
        // Options that give the code itself (-c, -e); a shell's -c says its first operand is the code.
        QStringList codeGiven{};
        QStringList unreadableCode{}; // options that give code, or a file of it, the test can't read
        QStringList programFiles{}; // options naming the file the program is read from
        QStringList modules{}; // options naming the program some other way (python -m)
        QStringList inputs{}; // options with which standard input is the program (sh -s)
        bool operandIsProgram = true; // the first word after the options names the program's file
        bool readsInput = true; // given no program, it reads it from standard input
        bool plusCommands = false; // "+command" words run editor commands
        bool shellOptions = false; // "+o" clusters and "-i", which reads the startup files
    };

    // Nothing when the program runs no code it is given.
    static const Language* find(const QString& name);
};

} // namespace kolvi
