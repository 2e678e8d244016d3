#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace kolvi {

// Whether starting an installed application by its desktop id (what gtk-launch does) runs only
// what no command under the net can write: the launcher the desktop finds for the id, and every
// program and file its command line names, judged by the net's rules (NetPlaces) where each one
// leads. Reads the file system: off the GUI thread.
class ApplicationLaunchCheck {
public:
    // environment: what the launching program runs with (its data folders and search path).
    static bool runsOnlyWhatWasRead(const QString& desktopId, const QProcessEnvironment& environment);
};

} // namespace kolvi
