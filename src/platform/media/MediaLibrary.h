#pragma once

#include "platform/ModuleLibrary.h"
#include "platform/media/MediaBackends.h"

namespace kolvi {

// The library of the media backends.
class MediaLibrary : public ModuleLibrary<MediaBackends> {
public:
    // The library built with the program.
    static MediaLibrary& shared();

    explicit MediaLibrary(QString path, Console::Sink console = &Console::print);
};

} // namespace kolvi
