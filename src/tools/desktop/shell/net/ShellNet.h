#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

struct ShellOutcome;

// How one command that runs without the user's Allow is to run.
struct ShellNetLaunch {
    enum class Kind {
        // Under the net: the launcher's program and arguments come before the shell's.
        underNet,
        // Without it: the net can't start on this computer at all (said once, elsewhere).
        bare,
        // Not unasked: the net can't be built for this command, for the cause given.
        unavailable,
    };

    Kind kind = Kind::bare;
    QStringList launcher;
    // underNet: the descriptor number on which the launcher reports what it did, or -1.
    int statusDescriptor = -1;
    // underNet: the folder the command's requests to the desktop are left in (HandOverRequest).
    QString handOverFolder;
    // underNet: the variables the launcher is started without.
    QStringList withoutVariables;
    // unavailable: why, in the words of what failed.
    QString cause;
    // underNet: what the command's net needs kept until the command's result is made (its folder,
    // its bus filter), though the net be built anew meanwhile.
    std::shared_ptr<void> held;
    // underNet: run once the command has ended, off the GUI thread: undoes what the command left
    // that a program would run later outside the net, and says what for the model.
    std::function<QString()> afterCommand;

    static ShellNetLaunch bare() { return {}; }
    static ShellNetLaunch unavailable(QString cause)
    {
        return {Kind::unavailable, {}, -1, {}, {}, std::move(cause), nullptr, {}};
    }
};

// What a command that runs without the user's Allow runs inside: a net that keeps from it what no
// reading of its line can see it reach.
class ShellNet {
public:
    virtual ~ShellNet() = default;

    // How the next command runs, as the home folder is now. Each call builds the command's own
    // net; a net that could not be set up is built anew at the next call.
    virtual QCoro::Task<ShellNetLaunch> launch() = 0;
    // After a command launched under the net has ended: why the net could not be set up around it,
    // so the command never ran; nothing when it ran.
    virtual std::optional<QString> setupFailure(const ShellNetLaunch& launch, const ShellOutcome& outcome) = 0;
};

} // namespace kolvi
