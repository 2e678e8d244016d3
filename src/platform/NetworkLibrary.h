#pragma once

#include "platform/ModuleLibrary.h"
#include "platform/NetworkTransport.h"

namespace kolvi {

// The network library: the transport of HTTP requests and the network's reachability.
class NetworkLibrary : public ModuleLibrary<NetworkTransport> {
public:
    // The library built with the program.
    static NetworkLibrary& shared();

    explicit NetworkLibrary(QString path, Console::Sink console = &Console::print);
};

} // namespace kolvi
