#pragma once

#include "tools/netrules/NetTables.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kolvi {

// The places of a home folder that an agent must not read without asking, because they hold the
// user's credentials, or change without asking, because a program runs what they hold later,
// unasked, as the net's table of the home's places (NetTables) gives them.
class HomeProtectedPaths {
public:
    using Location = NetTables::HomePlace;

    struct Protection {
        bool holdsSecrets = false;
        bool runsLater = false;
        friend bool operator==(const Protection&, const Protection&) = default;
    };

    static const QList<Location>& locations();

    // How a path under the home folder is protected: by every location it is or lies in.
    // relativePath is clean: no "." or ".." parts, no doubled or trailing slashes.
    static Protection of(const QString& relativePath);
    // Whether the name of an entry of a secret folder says it holds no secret.
    static bool isShared(const Location& location, const QString& entryName);
};

} // namespace kolvi
