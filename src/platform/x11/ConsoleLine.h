#pragma once

#include <QString>

#include <functional>

namespace kolvi {

// Where the input layers write their console lines; tests pass a collector.
using ConsoleSink = std::function<void(const QString&)>;

// Writes one line to standard output (UTF-8) and flushes it.
void printConsoleLine(const QString& line);

} // namespace kolvi
