#pragma once

#include <QString>

namespace kolvi {

// What the words given to a program no table knows may make it do: such a program may run any
// program a word names, or hand the word to a shell as a command line. A word is judged by the
// names in it; a builtin of the shell counts only where a shell would run it, as the command of a
// line in the word with words of its own (". ./x", "eval $y"), since no program can start one: an
// operand "." is the folder, "source" a name.
class ShellUnknownWords {
public:
    // The word names a program that deletes, erases, runs as the administrator or runs code, or a
    // file that runs later.
    static bool mayRunRisky(const QString& word);
};

} // namespace kolvi
