#pragma once

#include "tools/desktop/HandOverRequest.h"

#include <QString>

#include <functional>
#include <optional>

namespace kolvi {

// Whether a request a command under the net handed to the desktop may run outside the net
// unasked: only when the risk test of command lines finds its line harmless and all it will run
// has been read. An address of the web or a mail address, a folder, a document, a mail draft with
// its attachments, an installed application by its name, a notification now or at a time: yes. A
// .desktop file, a script or a program, an address of a kind whose handler is unknown, a secret,
// any other program or option: it asks.
class HandOverCheck {
public:
    using RiskTest = std::function<std::optional<QString>(const QString&)>;

    // Reads the files the request names: off the GUI thread.
    static std::optional<QString> reasonToAsk(const HandOverRequest& request, const RiskTest& riskTest);
};

} // namespace kolvi
