#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// What the program answers on its command line, before anything of the desktop is touched.
class CommandLine {
public:
    struct Answer {
        QString text;
        // 0 for an answer asked for (printed on standard output); 2 for a command line the program
        // doesn't understand (printed on standard error).
        int exitCode = 0;
    };

    // The answer to print before exiting for --help (-h), --version (-v) or an argument the program
    // doesn't know; absent when the program should start.
    static std::optional<Answer> answer(const QStringList& arguments);
};

} // namespace kolvi
