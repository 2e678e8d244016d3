#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kolvi {

// What a command under the net asked a stand-in of a desktop program (xdg-open, notify-send …) to
// run outside the net: the program, the folder the command was in and the arguments, as the
// stand-in left them in the command's hand-over folder.
struct HandOverRequest {
    QString program;
    QString workingFolder;
    QStringList arguments;

    // The program and its arguments as one shell command line, each word quoted where it must be.
    QString commandLine() const;

    // The requests left in folder, oldest first, at most a few dozen; the folder goes with them. What
    // a command wrote there is read as data only: a link, a folder or a file too large is skipped.
    static QList<HandOverRequest> take(const QString& folder);

    friend bool operator==(const HandOverRequest&, const HandOverRequest&) = default;
};

} // namespace kolvi
