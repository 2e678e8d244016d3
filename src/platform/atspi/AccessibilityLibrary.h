#pragma once

#include "platform/Console.h"
#include "platform/ModuleLibrary.h"
#include "platform/atspi/AccessibilityBackends.h"

#include <QString>

namespace kolvi {

// The library of the accessibility backends, opened the first time something needs it and kept for
// the run. Any thread; it is opened on the accessibility thread, which alone talks AT-SPI.
class AccessibilityLibrary {
public:
    // What the library exports: a function that gives its backends.
    static constexpr char entryName[] = "kolviAccessibilityBackends";

    // The library built with the program.
    static AccessibilityLibrary& shared();

    explicit AccessibilityLibrary(QString path, Console::Sink console = &Console::print);

    // Opens the library if nothing has yet, waiting meanwhile for another thread opening it. Null
    // when it can't be opened: said once on the console.
    AccessibilityBackends* backends();
    // Why the library could not be opened; empty before it was tried or when it opened.
    QString loadError() const;

private:
    ModuleLibrary m_library;
};

} // namespace kolvi
