/*
 * Writes a line as UTF-8 and flushes at once, so a piped reader needn't wait.
 */
#include "speech/dictation/PoclaConsole.h"

#include <cstdio>

namespace kolvi {

void PoclaConsole::print(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace kolvi
