#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace kolvi {

// Reads what an arithmetic expression of the shell takes from outside itself. A variable's value is
// evaluated as an expression in turn, so a subscript written in it ("a[$(cmd)]") runs a command: every
// value the expression evaluates is a place code can hide.
class ShellArithmetic {
public:
    struct Name {
        QString name;
        // Given a value ("name = …") rather than evaluated: the value it gets is a number.
        bool assigned = false;
    };
    struct Reading {
        // In the order the expression evaluates or assigns them.
        QList<Name> names;
        // It evaluates something no name stands for: a substitution's output, a parameter, a subscript.
        bool unseen = false;
    };

    static Reading read(QStringView expression);
};

} // namespace kolvi
