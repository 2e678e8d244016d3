/*
 * Builds the real clock on first use; C++ makes that initialisation thread-safe.
 */
#include "platform/Clock.h"

#include "platform/SystemClock.h"

namespace kolvi {

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace kolvi
