#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kolvi {

// What a command under the net asked a stand-in of a desktop program (xdg-open, notify-send …) to
// run outside the net: the program, the folder the command was in and the arguments, as the
// stand-in left them in the command's hand-over folder.
struct HandOverRequest {
    // The most requests taken from one command, and the largest one read.
    static constexpr qsizetype mostRequests = 32;
    static constexpr qint64 largestRequest = qint64{64} * 1024;

    // What a command left in its hand-over folder.
    struct Taken {
        // Oldest first, at most mostRequests.
        QList<HandOverRequest> requests;
        // Requests beyond mostRequests, left untaken.
        qsizetype beyond = 0;
        // Entries that are no request the stand-ins write: a link, a folder, a file larger than
        // largestRequest or not in their form.
        qsizetype unreadable = 0;
    };

    QString program;
    QString workingFolder;
    QStringList arguments;

    // The program and its arguments as one shell command line, each word quoted where it must be.
    QString commandLine() const;

    // Takes what a command left in folder; the folder goes with it, removed without following any
    // link in it. What a command wrote there is read as data only.
    static Taken take(const QString& folder);

    friend bool operator==(const HandOverRequest&, const HandOverRequest&) = default;
};

} // namespace kolvi
