#pragma once

#include "platform/Console.h"
#include "platform/ModuleLibrary.h"
#include "platform/media/MediaBackends.h"

#include <QCoroTask>
#include <QString>

namespace kolvi {

// The library of the media backends, opened the first time something needs it and kept for the
// run. Any thread.
class MediaLibrary {
public:
    // What the library exports: a function that gives its backends.
    static constexpr char entryName[] = "kolviMediaBackends";

    // The library built with the program.
    static MediaLibrary& shared();

    explicit MediaLibrary(QString path, Console::Sink console = &Console::print);

    // Opens the library if nothing has yet, waiting meanwhile for another thread opening it. Null
    // when it can't be opened: said once on the console.
    MediaBackends* backends();
    // The same, opened off the calling thread; ends on it.
    QCoro::Task<MediaBackends*> load();
    // Why the library could not be opened; empty before it was tried or when it opened.
    QString loadError() const;

private:
    ModuleLibrary m_library;
};

} // namespace kolvi
