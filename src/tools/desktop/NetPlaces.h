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

    // Whether a path, with every link in it followed, is hidden under the net.
    static bool isHidden(const QString& resolvedPath, const QProcessEnvironment& environment);
    // Whether a command under the net could write a path, with every link in it followed;
    // newHomeEntry: a new non-hidden entry at the home's root counts as writable.
    static bool isWritable(const QString& resolvedPath, const QProcessEnvironment& environment, bool newHomeEntry);

    // Whether the net makes a non-hidden entry of the home writable: not a link, which would open
    // whatever it leads to, nor a file by more names than one, which may be another name of a hidden
    // one.
    static bool isWritableEntry(const QString& path);
    // The temp folders, writable under the net.
    static QStringList tempFolders();
};

} // namespace kolvi
