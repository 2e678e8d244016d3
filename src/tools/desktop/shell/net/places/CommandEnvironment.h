#pragma once

#include <QProcessEnvironment>

namespace kolvi {

// What every command the agent runs is started with, under the net or not, and what it hands over.
class CommandEnvironment {
public:
    // The program's environment without its own configuration overrides (KOLVI_…).
    static QProcessEnvironment forCommands();
};

} // namespace kolvi
