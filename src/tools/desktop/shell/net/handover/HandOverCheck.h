#pragma once

#include "tools/desktop/shell/net/handover/HandOverRequest.h"

#include <QString>

#include <functional>
#include <optional>

namespace kolvi {

// Whether a request a command under the net handed to the desktop may run outside the net
// unasked: only when the risk test of command lines finds its line harmless and all it will run
// has been read. An address of the web or a mail address, a folder, a document, a mail draft with
// its attachments, an installed application whose launcher and program no command under the net
// can write, a notification now or at a time: yes. What the desktop would run by its content type
// (a launcher, a script, a program, an AppImage, a Windows program, a package), an address of a
// kind whose handler is unknown, a secret or anything of the session's runtime folder, any other
// program or option: it asks.
class HandOverCheck {
public:
    using RiskTest = std::function<std::optional<QString>(const QString&)>;

    struct Verdict {
        // Why it waits for the user's Allow; nothing: it runs unasked.
        std::optional<QString> reasonToAsk;
        // What runs outside the net, unasked or once allowed: the program (and a reminder's
        // notification) from the system's own folders, never from a search path a command could
        // have put a program of its own first on; an empty program when the system has none.
        HandOverRequest toRun;
    };

    // Reads the files the request names: off the GUI thread.
    static Verdict judge(const HandOverRequest& request, const RiskTest& riskTest);

    // Where a program of the system lies, in the system's own folders; empty when it has none.
    static QString systemProgram(const QString& name);
};

} // namespace kolvi
