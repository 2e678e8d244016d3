#include "tools/shellrisk/ShellCommandRisk.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kolvi;

// Reads arbitrary text as a command line. Only reading it, never running it: a crash, a hang or
// undefined behaviour in the parser or the risk test would end the program before any confirmation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> reason = ShellCommandRisk::reason(line);
    // The same line with a command before it is at least as risky.
    if (reason && !ShellCommandRisk::reason(QStringLiteral("ls; ") + line))
        std::abort();
    return 0;
}
