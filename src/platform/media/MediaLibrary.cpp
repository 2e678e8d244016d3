#include "platform/media/MediaLibrary.h"

namespace kolvi {

MediaLibrary& MediaLibrary::shared()
{
    static MediaLibrary library(QStringLiteral(KOLVI_MEDIA_LIBRARY));
    return library;
}

MediaLibrary::MediaLibrary(QString path, Console::Sink console)
    : m_library(std::move(path), entryName,
                QStringLiteral("⚠️ Sound unavailable: the media library could not be loaded (%1)"),
                std::move(console))
{
}

MediaBackends* MediaLibrary::backends()
{
    return static_cast<MediaBackends*>(m_library.entry());
}

QCoro::Task<MediaBackends*> MediaLibrary::load()
{
    void* const backends = co_await m_library.load();
    co_return static_cast<MediaBackends*>(backends);
}

QString MediaLibrary::loadError() const
{
    return m_library.loadError();
}

} // namespace kolvi
