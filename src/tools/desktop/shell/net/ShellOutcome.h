#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kolvi {

// What a command wrote on one stream.
struct CapturedStream {
    QByteArray kept;
    // Set once the kept bytes reached their limit; kept ends on a whole UTF-8 sequence then.
    bool isFull = false;
    // Characters (UTF-8 sequences) written beyond the kept bytes.
    qint64 droppedCharacters = 0;
};

// How one command line ended.
struct ShellOutcome {
    // Set when the shell could not be started: the description of why.
    std::optional<QString> launchError;
    // Exit status, or the number of the signal that ended the shell.
    int status = 0;
    CapturedStream standardOutput;
    CapturedStream standardError;
    // The watchdog ended the command.
    bool timedOut = false;
    // What the launcher reported on its status descriptor.
    QByteArray launcherStatus;
};

} // namespace kolvi
