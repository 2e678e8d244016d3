/*
 * Builds a child's environment from the program's own, less the KOLVI_ variables.
 */
#include "tools/desktop/shell/net/places/CommandEnvironment.h"

namespace kolvi {

QProcessEnvironment CommandEnvironment::forCommands()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing while looping is fine.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1StringView("KOLVI_")))
            environment.remove(name);
    }
    return environment;
}

} // namespace kolvi
