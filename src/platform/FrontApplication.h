#pragma once

#include <QString>

namespace kolvi {

// The application whose window was in front at some moment, kept so the program can act on it
// later (paste into it, bring it back) even after its own windows took the front.
struct FrontApplication {
    QString name;
    qint64 processID = 0;
    // The X window that was active; 0 when the desktop did not say.
    quint64 windowID = 0;

    bool operator==(const FrontApplication&) const = default;
};

} // namespace kolvi
