#pragma once

#include <QList>
#include <QString>

namespace kolvi {

// One simple command of a shell line as the shell would see it before running it: its words with
// quotes and backslashes removed, and its redirections.
struct SimpleShellCommand {
    struct Word {
        // Expansions stay as written ("$x", "$(…)"): only their presence matters to a reader.
        QString text;
        bool quoted = false;
        // A parameter expansion or a substitution: the word's value is only known when it runs.
        bool expands = false;
        // A command or process substitution.
        bool substitutes = false;
        // An unquoted pattern or brace list: the shell may make other words of it.
        bool globs = false;
    };

    struct Redirection {
        QString op; // ">", ">>", ">|", "&>", "&>>", ">&", "<", "<<", "<<-", "<<<", "<>", "<&"
        Word target;
        // The descriptor written before the operator ("1", "{fd}"), empty when the operator's own.
        QString descriptor;
        // For "<<" and "<<-", the lines of the here-document, as written.
        QString document{};
    };

    QList<Word> words;
    QList<Redirection> redirections;
    // Its standard input is the output of the command before it in a pipeline.
    bool inputFromPipe = false;

    bool isEmpty() const { return words.isEmpty() && redirections.isEmpty(); }
};

} // namespace kolvi
