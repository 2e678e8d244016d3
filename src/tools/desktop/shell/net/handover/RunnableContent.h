#pragma once

#include <QString>

namespace kolvi {

// Whether the desktop runs what a file holds when it is asked to open it: a program, a launcher, a
// script, an AppImage, a Windows program, or a package or archive that installs or runs one. The
// desktop picks a file's handler by the content type it reads from the name or from the content
// (which one depends on the desktop), so either one of a kind that runs counts.
class RunnableContent {
public:
    // file: a regular file open for reading, name its name. Reads the start of it.
    static bool isRunnable(int file, const QString& name);
};

} // namespace kolvi
