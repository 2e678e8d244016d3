#include "platform/media/MediaLibrary.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <dlfcn.h>

namespace kolvi {

MediaLibrary& MediaLibrary::shared()
{
    static MediaLibrary library(QStringLiteral(KOLVI_MEDIA_LIBRARY));
    return library;
}

MediaLibrary::MediaLibrary(QString path, Console::Sink console) : m_path(std::move(path)), m_console(std::move(console))
{
}

MediaBackends* MediaLibrary::backends()
{
    std::call_once(m_opening, [this] { open(); });
    return m_backends;
}

QCoro::Task<MediaBackends*> MediaLibrary::load()
{
    if (m_isOpened)
        co_return m_backends;
    // Awaited as a named future: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<MediaBackends*> opening = QtConcurrent::run([this] { return backends(); });
    co_return co_await opening;
}

QString MediaLibrary::loadError() const
{
    return m_isOpened ? m_loadError : QString();
}

void MediaLibrary::open()
{
    // Never closed: the media framework's threads and the system voice run from it until the end.
    if (void* handle = dlopen(m_path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {
        if (auto entry = reinterpret_cast<Entry>(dlsym(handle, entryName)))
            m_backends = entry();
        else
            m_loadError = QStringLiteral("%1 has no %2").arg(m_path, QLatin1String(entryName));
    } else {
        m_loadError = QString::fromLocal8Bit(dlerror());
    }
    if (!m_backends)
        m_console(
            QStringLiteral("⚠️ Sound unavailable: the media library could not be loaded (%1)").arg(m_loadError));
    m_isOpened = true;
}

} // namespace kolvi
