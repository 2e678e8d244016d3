/*
 * Writes the bytes by count, so a null character inside the line doesn't cut it.
 */
#include "platform/x11/ConsoleLine.h"

#include <cstdio>

namespace kolvi {

void printConsoleLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace kolvi
