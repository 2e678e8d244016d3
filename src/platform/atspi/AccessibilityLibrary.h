#pragma once

#include "platform/ModuleLibrary.h"
#include "platform/atspi/AccessibilityBackends.h"

namespace kolvi {

// The library of the accessibility backends. It is opened on the accessibility thread, which alone
// talks AT-SPI.
class AccessibilityLibrary : public ModuleLibrary<AccessibilityBackends> {
public:
    // The library built with the program.
    static AccessibilityLibrary& shared();

    explicit AccessibilityLibrary(QString path, Console::Sink console = &Console::print);
};

} // namespace kolvi
