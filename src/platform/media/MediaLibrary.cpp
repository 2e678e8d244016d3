/*
 * Gives ModuleLibrary the media module's entry point name and failure message, and keeps one
 * shared instance, built on the first call to shared().
 */
#include "platform/media/MediaLibrary.h"

namespace kolvi {

MediaLibrary& MediaLibrary::shared()
{
    static MediaLibrary library(ModuleLoader::besideProgram(QStringLiteral(KOLVI_MEDIA_LIBRARY)));
    return library;
}

MediaLibrary::MediaLibrary(QString path, Console::Sink console)
    : ModuleLibrary(std::move(path), "kolviMediaBackends",
                    QStringLiteral("⚠️ Sound unavailable: the media library could not be loaded (%1)"),
                    std::move(console))
{
}

} // namespace kolvi
