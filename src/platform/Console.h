#pragma once

#include <QString>

#include <functional>

namespace kolvi {

// Where the program's console lines go: plain UTF-8 lines on standard output, never the diagnostic
// log. Classes that write lines take a Console::Sink (print by default), so tests collect them.
class Console {
public:
    using Sink = std::function<void(const QString& line)>;

    // Writes one line and flushes it, so lines of a crashing run are not lost.
    static void print(const QString& line);
};

} // namespace kolvi
