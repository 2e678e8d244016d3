#include "platform/ModuleLoader.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <dlfcn.h>

namespace kolvi {

QString ModuleLoader::besideProgram(const QString& fileName)
{
    // The running program's file, whatever path or link it was started by.
    static const QDir programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteDir();
    return QDir::cleanPath(programFolder.filePath(QStringLiteral(KOLVI_MODULES_BESIDE_PROGRAM "/") + fileName));
}

ModuleLoader::ModuleLoader(QString path, const char* entryName, QString unavailable, Console::Sink console)
    : m_path(std::move(path))
    , m_entryName(entryName)
    , m_unavailable(std::move(unavailable))
    , m_console(std::move(console))
{
}

void* ModuleLoader::entry()
{
    std::call_once(m_opening, [this] { open(); });
    return m_entry;
}

QCoro::Task<void*> ModuleLoader::load()
{
    if (m_isOpened)
        co_return m_entry;
    // Awaited as a named future: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<void*> opening = QtConcurrent::run([this] { return entry(); });
    co_return co_await opening;
}

QString ModuleLoader::loadError() const
{
    return m_isOpened ? m_loadError : QString();
}

void ModuleLoader::open()
{
    // Never closed: what the library made, and the threads of the libraries it brought, live until the end.
    if (void* handle = dlopen(m_path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {
        if (auto entry = reinterpret_cast<Entry>(dlsym(handle, m_entryName)))
            m_entry = entry();
        else
            m_loadError = QStringLiteral("%1 has no %2").arg(m_path, QLatin1String(m_entryName));
    } else {
        m_loadError = QString::fromLocal8Bit(dlerror());
    }
    if (!m_entry)
        m_console(m_unavailable.arg(m_loadError));
    m_isOpened = true;
}

} // namespace kolvi
