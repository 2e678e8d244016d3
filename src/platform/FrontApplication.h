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
    // A stable text naming the application, the same in every run: the application id its window
    // publishes, else the class of the window; empty when the window says neither. Remembered
    // facts are tied to it.
    QString bundleIdentifier;

    bool operator==(const FrontApplication&) const = default;
};

} // namespace kolvi
