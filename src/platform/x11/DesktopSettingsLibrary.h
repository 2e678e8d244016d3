#pragma once

#include "platform/ModuleLibrary.h"
#include "platform/x11/DesktopSettingsBackends.h"

namespace kolvi {

// The library of the desktop settings backends.
class DesktopSettingsLibrary : public ModuleLibrary<DesktopSettingsBackends> {
public:
    // The library built with the program.
    static DesktopSettingsLibrary& shared();

    explicit DesktopSettingsLibrary(QString path, Console::Sink console = &Console::print);
};

} // namespace kolvi
