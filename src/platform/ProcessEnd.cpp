/*
 * Flushes every C output stream first, since std::_Exit skips that.
 */
#include "platform/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

namespace kolvi {

void endProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace kolvi
