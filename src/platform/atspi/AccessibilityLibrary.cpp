#include "platform/atspi/AccessibilityLibrary.h"

namespace kolvi {

AccessibilityLibrary& AccessibilityLibrary::shared()
{
    static AccessibilityLibrary library(QStringLiteral(KOLVI_ACCESSIBILITY_LIBRARY));
    return library;
}

AccessibilityLibrary::AccessibilityLibrary(QString path, Console::Sink console)
    : m_library(std::move(path), entryName,
                QStringLiteral("⚠️ Accessibility unavailable: the accessibility library could not be loaded (%1)"),
                std::move(console))
{
}

AccessibilityBackends* AccessibilityLibrary::backends()
{
    return static_cast<AccessibilityBackends*>(m_library.entry());
}

QString AccessibilityLibrary::loadError() const
{
    return m_library.loadError();
}

} // namespace kolvi
