/*
 * Exports the library's entry function under an unmangled name, handing out one shared backends
 * object.
 */
#include "platform/atspi/client/AtspiBackends.h"

extern "C" __attribute__((visibility("default"))) void* kolviAccessibilityBackends()
{
    static kolvi::AtspiBackends backends;
    // Converted to the base first, because a void pointer may only be cast back to the type it
    // came from.
    return static_cast<kolvi::AccessibilityBackends*>(&backends);
}
