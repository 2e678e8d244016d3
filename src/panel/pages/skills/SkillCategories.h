#pragma once

#include <QStringList>

namespace kolvi {

// The categories a skill can be filed under, in the order pickers and chips show them.
inline const QStringList skillCategories{QStringLiteral("General"),      QStringLiteral("Coding"),
                                         QStringLiteral("Writing"),      QStringLiteral("Design"),
                                         QStringLiteral("Productivity"), QStringLiteral("Video")};

} // namespace kolvi
