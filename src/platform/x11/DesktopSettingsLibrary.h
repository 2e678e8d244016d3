#pragma once

#include "platform/Console.h"
#include "platform/ModuleLibrary.h"
#include "platform/x11/DesktopSettingsBackends.h"

#include <QCoroTask>
#include <QString>

namespace kolvi {

// The library of the desktop settings backends, opened the first time something needs it and kept
// for the run. Any thread.
class DesktopSettingsLibrary {
public:
    // What the library exports: a function that gives its backends.
    static constexpr char entryName[] = "kolviDesktopSettingsBackends";

    // The library built with the program.
    static DesktopSettingsLibrary& shared();

    explicit DesktopSettingsLibrary(QString path, Console::Sink console = &Console::print);

    // Opened off the calling thread; ends on it. Null when the library can't be opened: said once on
    // the console.
    QCoro::Task<DesktopSettingsBackends*> load();

private:
    ModuleLibrary m_library;
};

} // namespace kolvi
