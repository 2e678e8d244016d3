#pragma once

#include "tools/shellrisk/SimpleShellCommand.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace kolvi {

// What the shell's builtins that give variables values (let, declare and its kin, read, printf -v,
// mapfile, getopts) or name them (unset, test -v) do with the words of a simple command.
class ShellVariableBuiltins {
public:
    struct Effects {
        // Words evaluated as arithmetic: let's, the values of integers declared, and the subscripts of
        // the elements of arrays named.
        QList<SimpleShellCommand::Word> arithmetic;
        // Names given a value the line doesn't show: read from input, formatted, or reached through a reference.
        QStringList unseenValues;
        // Names declared integer: a value given them later is evaluated as arithmetic.
        QStringList integers;
        // References declared without a target: a value given them later names the target.
        QStringList references;
        // A name only known when it runs is given a value.
        bool namesUnseen = false;
    };

    // `words` start at the command's name, past its assignments.
    static Effects read(const QList<SimpleShellCommand::Word>& words);
    // The subscript of an array's element named as "NAME[SUBSCRIPT]", "NAME[SUBSCRIPT]=…".
    static std::optional<QString> subscriptOf(const QString& name);
};

} // namespace kolvi
