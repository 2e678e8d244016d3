#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace kolvi {

// Private files: written atomically, mode 0600 in a folder of mode 0700. A record file that can't
// be read is moved aside as "<name>.corrupt-<time>" before anything can overwrite it, so a bad
// file never silently turns into an empty one.
class RecordFile {
public:
    enum class Status { Missing, Ok, Corrupt };
    struct JsonRead {
        Status status = Status::Missing;
        QJsonDocument document;
        // Where a corrupt file now lies; empty when it couldn't be moved, and then it is still at
        // its own path and must not be overwritten.
        QString asidePath;
    };

    static JsonRead readJson(const QString& path);
    static bool writeJson(const QString& path, const QJsonDocument& document);

    // Atomic write of bytes to path with mode 0600, creating its folder with mode 0700. Removes what
    // earlier writes of the same path left behind when they never finished.
    static bool writePrivate(const QString& path, const QByteArray& bytes);
    // Creates dir (and missing parents) and sets the last one to 0700.
    static bool ensurePrivateFolder(const QString& dir);
    // Moves an unreadable file aside; returns the new path, or empty when nothing was moved.
    static QString moveAside(const QString& path);
    // Keeps a private copy of a readable file as "<name>.<what>-<time>" before a change replaces
    // it with less; returns the copy's path, or empty when none was made.
    static QString copyAside(const QString& path, const QString& what);
};

} // namespace kolvi
