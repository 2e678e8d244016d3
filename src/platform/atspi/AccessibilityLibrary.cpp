/*
 * Binds the general module loading to the accessibility library: its path beside the program, the
 * name of the entry function that hands out the backends, and the message for a failed load.
 */
#include "platform/atspi/AccessibilityLibrary.h"

namespace kolvi {

AccessibilityLibrary& AccessibilityLibrary::shared()
{
    static AccessibilityLibrary library(ModuleLoader::besideProgram(QStringLiteral(KOLVI_ACCESSIBILITY_LIBRARY)));
    return library;
}

AccessibilityLibrary::AccessibilityLibrary(QString path, Console::Sink console)
    : ModuleLibrary(
        std::move(path), "kolviAccessibilityBackends",
        QStringLiteral("⚠️ Accessibility unavailable: the accessibility library could not be loaded (%1)"),
        std::move(console))
{
}

} // namespace kolvi
