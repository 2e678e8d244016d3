/*
 * Gives ModuleLibrary the network library's path, entry function and failure line.
 */
#include "platform/NetworkLibrary.h"

namespace kolvi {

NetworkLibrary& NetworkLibrary::shared()
{
    // Made once, by the first caller, even when threads race; the library itself stays unopened
    // until open() or load().
    static NetworkLibrary library(ModuleLoader::besideProgram(QStringLiteral(KOLVI_NETWORK_LIBRARY)));
    return library;
}

NetworkLibrary::NetworkLibrary(QString path, Console::Sink console)
    : ModuleLibrary(std::move(path), "kolviNetworkTransport",
                    QStringLiteral("⚠️ Network unavailable: the network library could not be loaded (%1)"),
                    std::move(console))
{
}

} // namespace kolvi
