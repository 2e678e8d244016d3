#pragma once

#include "tools/shellrisk/ShellArguments.h"
#include "tools/shellrisk/ShellPrograms.h"

namespace kolvi {

// Which programs the process tools pick: every program of the user, or those the user named.
class ShellProcessPicks {
public:
    // pgrep, pkill and killall pick every program of the user by a pattern every name matches, or by
    // owner, session, group or terminal alone; a pattern that picks a program the session is made of
    // (its display server, desktop shell, bus…) ends them all as well.
    static bool picksEveryProgram(const ShellPrograms::Program& program, const ShellArguments& parsed);
    // ps lists every program, or every program of a user, session or terminal, and names none of them
    // by its command or its number: its own options (-e, -u me), or BSD's letters ("aux", "x").
    static bool listsEveryProgram(const ShellArguments& parsed);
};

} // namespace kolvi
