#pragma once

#include "platform/Console.h"
#include "platform/ModuleLoader.h"

#include <QCoroTask>
#include <QString>

namespace kolvi {

// A library of the program's own, opened the first time something needs it and kept for the run, so
// that what it brings (and the system libraries it needs) costs nothing at start. Its one exported
// C function gives the Interface the program asks of it. Any thread.
template <typename Interface> class ModuleLibrary {
public:
    // entryName: the exported function. unavailable: the console line said when the library can't
    // be opened; %1 takes the reason.
    ModuleLibrary(QString path, const char* entryName, QString unavailable, Console::Sink console)
        : m_loader(std::move(path), entryName, std::move(unavailable), std::move(console))
    {
    }

    // Opens the library if nothing has yet, waiting meanwhile for another thread opening it. Null
    // when it can't be opened: said once on the console.
    Interface* open() { return static_cast<Interface*>(m_loader.entry()); }

    // The same, opened off the calling thread; ends on it.
    QCoro::Task<Interface*> load()
    {
        void* const entry = co_await m_loader.load();
        co_return static_cast<Interface*>(entry);
    }

    // Why the library could not be opened; empty before it was tried or when it opened.
    QString loadError() const { return m_loader.loadError(); }

private:
    ModuleLoader m_loader;
};

} // namespace kolvi
