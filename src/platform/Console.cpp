/*
 * Joins line and newline in one buffer, so a single fwrite carries both.
 */
#include "platform/Console.h"

#include <cstdio>

namespace kolvi {

void Console::print(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace kolvi
