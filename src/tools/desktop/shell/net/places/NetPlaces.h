#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// Where the places of the net's table (NetTables) lie on this computer, and what the net lets a
// command do at a path: the one reading of the table the net's mounts and the file tools share.
class NetPlaces {
public:
    // Where a place of the table lies: in the home, and where the XDG folders put it when the
    // environment sets them elsewhere.
    static QStringList pathsOf(const QString& place, const QProcessEnvironment& environment);
    // The place of the table's kind an absolute path is, relative to the home as the table writes
    // it; nothing outside the home and the XDG folders.
    static std::optional<QString> placeOf(const QString& path, const QProcessEnvironment& environment);

    // Whether a path, with every link in it followed, is hidden under the net: a secret place of
    // the home, the session's runtime folder, an agent's socket or a ticket cache.
    static bool isHidden(const QString& resolvedPath, const QProcessEnvironment& environment);
    // Whether a command under the net could write a path, with every link in it followed, and keep
    // what it wrote; newHomeEntry: a new non-hidden entry at the home's root counts as writable.
    static bool isWritable(const QString& resolvedPath, const QProcessEnvironment& environment, bool newHomeEntry);

    // The agents' and daemons' sockets and the ticket caches outside the home the net hides
    // (NetTables::agentSockets): each a path, or with a last part ending in "*" every entry of its
    // folder that begins so.
    static QStringList agentPlaces(const QProcessEnvironment& environment);

    // The folders of programs that lie where a command could otherwise write, present or not: the
    // folders of the login shell's search path (LoginShellPath) and the program's, and the conda and
    // pyenv installations they belong to. Runs the login shell the first time: off the GUI thread.
    static QStringList programFolders(const QProcessEnvironment& environment);
    // The folder whose launchers the desktop starts on a double click, and the names of those there
    // that may run (executable, through a link too, as the desktop follows it).
    static QString launcherFolder();
    static QStringList launchers(const QString& folder);
    // Where in the home a command may write and keep what it wrote, for the search of what runs later
    // in it (WorkScan): the home's writable entries, and the tools' caches there now (the temp folders
    // are the rest); and what of those the search leaves out (the home, where it lies in a temp
    // folder, the runtime folder, the XDG folders set elsewhere).
    static QStringList writableRoots(const QProcessEnvironment& environment);
    static QStringList toolCaches(const QProcessEnvironment& environment);
    static QStringList writableRootsExcluded(const QProcessEnvironment& environment);

    // Whether a command under the net could write a path by the tables and the home's entries alone,
    // before the folders of programs and what runs later in the user's work are taken out of it.
    static bool isOpenToCommands(const QString& resolvedPath, const QProcessEnvironment& environment,
                                 bool newHomeEntry);

    // Whether the net makes a non-hidden entry of the home writable: not a link, which would open
    // whatever it leads to, nor a file by more names than one, which may be another name of a hidden
    // one.
    static bool isWritableEntry(const QString& path);
    // The temp folders, writable under the net.
    static QStringList tempFolders();
};

} // namespace kolvi
