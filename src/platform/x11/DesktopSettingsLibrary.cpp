#include "platform/x11/DesktopSettingsLibrary.h"

namespace kolvi {

DesktopSettingsLibrary& DesktopSettingsLibrary::shared()
{
    static DesktopSettingsLibrary library(QStringLiteral(KOLVI_DESKTOP_SETTINGS_LIBRARY));
    return library;
}

DesktopSettingsLibrary::DesktopSettingsLibrary(QString path, Console::Sink console)
    : m_library(
        std::move(path), entryName,
        QStringLiteral("⚠️ Desktop settings unavailable: the desktop settings library could not be loaded (%1)"),
        std::move(console))
{
}

QCoro::Task<DesktopSettingsBackends*> DesktopSettingsLibrary::load()
{
    void* const backends = co_await m_library.load();
    co_return static_cast<DesktopSettingsBackends*>(backends);
}

} // namespace kolvi
