#pragma once

#include <QString>
#include <QStringList>

namespace kolvi {

// The programs that run another command, with what the risk test needs of their options to find
// the command they run.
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
        QString argumentLetters{}; // short options that take the next word when their cluster ends
        QStringList argumentOptions{}; // long options that take the next word
        QStringList pairOptions{}; // long options that take the next two words
        QString lineLetters{}; // options whose argument is a shell command line
        QStringList lineOptions{}; // long options, or options of one dash and several letters (zip -TT)
        QStringList fedLineOptions{}; // options whose value is a command line fed with data on its input
        QStringList actionOptions{}; // options whose value "exec=LINE" runs LINE (tar --checkpoint-action)
        QString commandLetters{}; // options after which the remaining words are the command
        QStringList commandOptions{};
        QString noCommandLetters{}; // options with which it runs no command
        QStringList noCommandOptions{};
        int operands = 0; // words between its options and the command
        QStringList subcommands{}; // when set, it runs a command only under one of these
        bool administrator = false;
        bool dashlessFirst = false; // its first word is a cluster of options, with or without a dash (tar)
        bool shellWithoutCommand = false; // given no command, it runs a shell that reads its input
    };

    // Nothing when the program runs no other command.
    static const Grammar* find(const QString& name);
};

} // namespace kolvi
