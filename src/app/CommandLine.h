#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// What the program answers on its command line, before anything of the desktop is touched.
class CommandLine {
public:
    // The text to print before exiting for --help (-h) or --version (-v); absent when the program
    // should start.
    static std::optional<QString> answer(const QStringList& arguments);
};

} // namespace kolvi
