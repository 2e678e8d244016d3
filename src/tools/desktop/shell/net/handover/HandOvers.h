#pragma once

#include "tools/desktop/shell/net/handover/HandOverCheck.h"
#include "tools/framework/AgentToolCallCheck.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kolvi {

// What becomes of the requests a command under the net handed to the desktop, once the command has
// ended and nothing of its net lives on to change what they name: each found harmless is started
// outside the net, in the user's session, and left running; each other waits for the user's Allow,
// asked on the card a command waits on.
class HandOvers {
public:
    // Starts a program in the user's session, left running after the command: false when it could not
    // start. Blocking: called off the GUI thread.
    using Launcher =
        std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)>;

    // A request that waits for the user's Allow, as the command wrote it and as it was judged.
    struct Waiting {
        HandOverRequest request;
        HandOverCheck::Verdict verdict;
    };

    // What became of a command's requests so far.
    struct Carried {
        // What the model reads of those started, those that could not start and those not taken,
        // after the command's own result.
        QString said;
        QList<Waiting> waiting;
    };

    // Takes the requests left in folder, starts each found harmless and keeps the others.
    // Blocking: off the GUI thread.
    static Carried carryOut(const QString& folder, const HandOverCheck::RiskTest& riskTest, const Launcher& launcher);
    // What the user is asked of a request that waits: the line as the command wrote it, with the
    // folder it was in.
    static AgentToolCallCheck question(const Waiting& waiting);
    // Starts a waiting request once the user allowed it: what the model reads of it, or of the
    // user's No. Blocking: off the GUI thread.
    static QString answered(const Waiting& waiting, bool allowed, const Launcher& launcher);

    // The real launcher: the program by its path, with the program's environment less its own
    // configuration, detached from the program and the command.
    static bool launchDetached(const QString& program, const QStringList& arguments, const QString& workingFolder);
};

} // namespace kolvi
