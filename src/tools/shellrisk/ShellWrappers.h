#pragma once

#include "tools/shellrisk/ShellArguments.h"

#include <QString>
#include <QStringList>

namespace kolvi {

// The programs that run another command, with what the risk test needs of their options to find
// the command they run. Their options are read by the grammar every table shares (ShellArguments):
// for a program that runs its arguments, the reading ends at the command.
class ShellWrappers {
public:
    enum class Runs {
        arguments, // the words after its options are the command and its arguments
        line, // those words, joined with blanks, are a shell command line
        optionsOnly, // it is the command itself; only options give other commands to run
        unseen, // what it runs comes from its input, a file, a terminal it types into, or later
        container, // it runs the command in a container, which reaches the user's files only through mounts
    };

    struct Grammar {
        Runs runs = Runs::arguments;
        // Its options; Grammar::last names those after which the remaining words are the command
        // (xterm -e), Grammar::lastOperand how many operands come before it (timeout 5 CMD).
        ShellArguments::Grammar options{.lastOperand = 0};
        QStringList lines{}; // options whose value is a shell command line
        QStringList fedLines{}; // options whose value is a command line fed with data on its input
        QStringList actions{}; // options whose value "exec=LINE" runs LINE (tar --checkpoint-action)
        QStringList runsNothingWith{}; // options with which it runs no command
        QStringList subcommands{}; // when set, it runs a command only under one of these
        bool administrator = false;
        bool shellWithoutCommand = false; // given no command, it runs a shell that reads its input
    };

    // Nothing when the program runs no other command.
    static const Grammar* find(const QString& name);
};

} // namespace kolvi
