#pragma once

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace kolvi {

// What a command that runs without the user's Allow runs inside: a net that keeps from it what no
// reading of its line can see it reach.
class ShellNet {
public:
    virtual ~ShellNet() = default;

    // The program and the arguments that run the shell under the net, as the home folder is now; the
    // shell's own program and arguments follow them. Nothing: the command runs bare.
    virtual QCoro::Task<std::optional<QStringList>> launcher() = 0;
};

} // namespace kolvi
