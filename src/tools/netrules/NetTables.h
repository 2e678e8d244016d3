#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kolvi {

// What the net under the agent's unasked commands opens and what it keeps from them, as data in one
// place: the places of the home by what they hold, the bus services a command may still ask, and
// the environment's credentials. The net, the file tools and the risk test of command lines read
// these tables; none of them keeps a list of its own.
class NetTables {
public:
    // A place of the home folder. Under the net the home is read-only but for its non-hidden
    // entries; a place is named here when it must be treated otherwise.
    struct HomePlace {
        // Relative to the home folder; ".config/", ".local/share/", ".local/state/" and ".cache/"
        // stand for the XDG folders too, wherever they are set.
        QString path;
        // Hidden whole under the net, what arrives in it later too, and read only when the user
        // allowed it.
        bool holdsSecrets = false;
        // A program runs what it holds later, unasked: read-only under the net wherever it lies.
        bool runsLater = false;
        // A cache tools write as they work: writable under the net though the home is not.
        bool isToolCache = false;
        // The entries of a secret folder that hold no secret, as wildcard patterns of their names:
        // shown read-only under the net.
        QStringList sharedEntries;
    };

    // A service of a bus a command under the net may reach, and how far.
    struct BusService {
        // A well-known name, or a prefix of names ending in ".*".
        QString name;
        // The calls it may receive, as the bus filter's rules: whole method names
        // ("interface.Method", "@/object/path" after it for one object); none: every call.
        QStringList calls;
    };

    static const QList<HomePlace>& homePlaces();
    // The session's and the system's services a command may reach; all others stay out of its sight.
    static const QList<BusService>& sessionBusServices();
    static const QList<BusService>& systemBusServices();
    // Parts of environment variable names that mark a credential, matched ignoring case.
    static const QStringList& credentialNameParts();
    // Variables that hand a command an agent holding keys, a daemon acting for the user or a
    // credential no part of its name gives away.
    static const QStringList& agentVariables();
    // Sockets outside the home that reach such agents and daemons. "$NAME" stands for the path a
    // variable holds, "%U" for the user's number, a last part ending in "*" for every entry it
    // begins.
    static const QStringList& agentSockets();
};

} // namespace kolvi
