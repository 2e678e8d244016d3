#pragma once

#include <QString>

namespace kolvi {

// What the user reads of a net that could not start: the cause in words they can act on, with
// what bubblewrap itself said.
class NetFailure {
public:
    // Why bubblewrap can't start on this computer at all, and what would let it.
    static QString whyNoNet(const QString& said);
    // Why one command's net could not be set up: the place it failed at, and what to look at there.
    static QString whyNotForCommand(const QString& said);
};

} // namespace kolvi
