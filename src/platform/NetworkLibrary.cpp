#include "platform/NetworkLibrary.h"

namespace kolvi {

NetworkLibrary& NetworkLibrary::shared()
{
    static NetworkLibrary library(QStringLiteral(KOLVI_NETWORK_LIBRARY));
    return library;
}

NetworkLibrary::NetworkLibrary(QString path, Console::Sink console)
    : m_library(std::move(path), entryName,
                QStringLiteral("⚠️ Network unavailable: the network library could not be loaded (%1)"),
                std::move(console))
{
}

QCoro::Task<NetworkTransport*> NetworkLibrary::load()
{
    void* const transport = co_await m_library.load();
    co_return static_cast<NetworkTransport*>(transport);
}

QString NetworkLibrary::loadError() const
{
    return m_library.loadError();
}

} // namespace kolvi
