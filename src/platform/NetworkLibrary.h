#pragma once

#include "platform/Console.h"
#include "platform/ModuleLibrary.h"
#include "platform/NetworkTransport.h"

#include <QCoroTask>
#include <QString>

namespace kolvi {

// The network library, opened the first time something needs it and kept for the run. Any thread.
class NetworkLibrary {
public:
    // What the library exports: a function that gives its transport.
    static constexpr char entryName[] = "kolviNetworkTransport";

    // The library built with the program.
    static NetworkLibrary& shared();

    explicit NetworkLibrary(QString path, Console::Sink console = &Console::print);

    // Opens the library off the calling thread if nothing has yet; ends on it. Null when it can't be
    // opened: said once on the console.
    QCoro::Task<NetworkTransport*> load();
    // Why the library could not be opened; empty before it was tried or when it opened.
    QString loadError() const;

private:
    ModuleLibrary m_library;
};

} // namespace kolvi
