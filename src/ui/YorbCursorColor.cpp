/*
 * Translates the four accents between the text kept in the settings and the colour that is
 * painted. Lookup by text compares against rawValue() of each entry in allCases(), so the names
 * are written in one place and serve both directions.
 */
#include "ui/YorbCursorColor.h"

#include "core/Settings.h"

namespace kolvi {

std::optional<YorbCursorColor> YorbCursorColor::fromRawValue(const QString& text)
{
    for (YorbCursorColor candidate : allCases()) {
        if (candidate.rawValue() == text)
            return candidate;
    }
    return std::nullopt;
}

YorbCursorColor YorbCursorColor::current()
{
    return fromRawValue(Settings::shared().value(Settings::cursorColor)).value_or(YorbCursorColor(blue));
}

QList<YorbCursorColor> YorbCursorColor::allCases()
{
    // A new case has to be listed here too; otherwise fromRawValue() does not find its text and
    // current() falls back to blue.
    return {blue, red, yellow, green};
}

QString YorbCursorColor::rawValue() const
{
    switch (m_case) {
    case blue:
        return QStringLiteral("blue");
    case red:
        return QStringLiteral("red");
    case yellow:
        return QStringLiteral("yellow");
    case green:
        return QStringLiteral("green");
    }
    return {};
}

QColor YorbCursorColor::color() const
{
    switch (m_case) {
    case blue:
        return QColor::fromRgbF(0.27f, 0.56f, 1.0f);
    case red:
        return QColor::fromRgbF(1.0f, 0.32f, 0.32f);
    case yellow:
        return QColor::fromRgbF(1.0f, 0.78f, 0.18f);
    case green:
        return QColor::fromRgbF(0.3f, 0.82f, 0.52f);
    }
    return {};
}

} // namespace kolvi
