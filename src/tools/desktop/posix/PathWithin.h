#pragma once

#include <QString>

namespace kolvi {

// Whether a clean absolute path is the folder or lies below it. A folder that isn't set (an empty
// path, as for a session without a runtime folder) holds nothing, rather than every path.
inline bool isWithin(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

} // namespace kolvi
