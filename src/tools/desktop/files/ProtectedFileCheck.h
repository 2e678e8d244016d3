#pragma once

#include <QString>

#include <optional>

namespace kolvi {

class PathWalk;

// Whether read_file or write_file must wait for the user's Allow, by the rules of the net under
// the commands that run unasked (NetPlaces): reading what the net hides (and another process's
// entries in /proc, which a command under the net doesn't see) asks, and so does writing where the
// net would keep a command from (a hidden entry of the home, existing or not, a secret place, a
// place that runs later, a folder of programs, a repository's hooks and settings, an editors'
// folder, anything outside the home's own folders, the temp folders and the tools' caches), through
// whatever links the path holds. A new non-hidden entry at the home's root may be written. Reads
// the file system (to follow links), so it runs off the GUI thread.
class ProtectedFileCheck {
public:
    // path as the model gave it.
    static std::optional<QString> reasonToRead(const QString& path);
    static std::optional<QString> reasonToWrite(const QString& path);

    // The same rules where the path leads at the moment it is opened: what the model is told when a
    // call let run unasked leads elsewhere by then.
    static std::optional<QString> refusalToRead(const QString& path, const PathWalk& walk);
    static std::optional<QString> refusalToWrite(const QString& path, const PathWalk& walk);
};

} // namespace kolvi
