#pragma once

#include "tools/desktop/shell/net/HandOverCheck.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kolvi {

// What becomes of the requests a command under the net handed to the desktop, once the command has
// ended and nothing of its net lives on to change what they name: each found harmless is started
// outside the net, in the user's session, and left running; each other waits for the user's Allow
// in a call of its own.
class HandOvers {
public:
    // Starts a program in the user's session, left running after the command: false when it could not
    // start. Blocking: called off the GUI thread.
    using Launcher =
        std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)>;

    // Takes the requests left in folder and returns what the model reads of them and of what was
    // not taken, after the command's own result; empty when there were none.
    static QString carryOut(const QString& folder, const HandOverCheck::RiskTest& riskTest, const Launcher& launcher);

    // The real launcher: the program as the program's own search path finds it, with the program's
    // environment less its own configuration, detached from the program and the command.
    static bool launchDetached(const QString& program, const QStringList& arguments, const QString& workingFolder);
};

} // namespace kolvi
