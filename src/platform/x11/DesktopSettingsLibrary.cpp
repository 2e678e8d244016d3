/*
 * Gives the general module loader its path, entry symbol and failure message; the shared instance
 * is made on the first call and serves the whole process from then on.
 */
#include "platform/x11/DesktopSettingsLibrary.h"

namespace kolvi {

DesktopSettingsLibrary& DesktopSettingsLibrary::shared()
{
    static DesktopSettingsLibrary library(ModuleLoader::besideProgram(QStringLiteral(KOLVI_DESKTOP_SETTINGS_LIBRARY)));
    return library;
}

DesktopSettingsLibrary::DesktopSettingsLibrary(QString path, Console::Sink console)
    : ModuleLibrary(
        std::move(path), "kolviDesktopSettingsBackends",
        QStringLiteral("⚠️ Desktop settings unavailable: the desktop settings library could not be loaded (%1)"),
        std::move(console))
{
}

} // namespace kolvi
