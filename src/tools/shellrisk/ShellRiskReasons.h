#pragma once

#include <QString>

namespace kolvi {

// The warnings of the risk test that other checks of commands give for the same dangers, so the
// user reads one text for one danger whichever check of a command meets it.
struct ShellRiskReasons {
    static inline const QString readsSecrets =
        QStringLiteral("This command reads your private keys or saved passwords.");
    static inline const QString unreadable =
        QStringLiteral("This command runs code that can't be checked before it runs.");
};

} // namespace kolvi
