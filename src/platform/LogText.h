#pragma once

#include <QString>

namespace kolvi {

// The pieces of the diagnostic and console lines: tests and users read these lines, so every
// subsystem writes a value the same way.
namespace LogText {

// The text between double quotes, as it stands.
inline QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

inline QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace LogText

} // namespace kolvi
