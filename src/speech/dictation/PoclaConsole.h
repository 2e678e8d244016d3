#pragma once

#include <QString>

namespace kolvi {

// Console lines of speech input: plain lines on standard output, never the diagnostic log.
class PoclaConsole {
public:
    static void print(const QString& line);
};

} // namespace kolvi
