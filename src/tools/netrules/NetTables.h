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
        // The command's own under the net: it starts empty there, but for the tool caches in it,
        // and what it writes there goes when it ends.
        bool isThrowaway = false;
    };

    // A setting of git's that makes it run a program, as the key git lists it: the section and the
    // name in lower case, "*" for any subsection.
    struct GitSetting {
        QString key;
        // Only a value that begins with "!" runs a program (a shell command).
        bool onlyShellCommand = false;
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

    // Where a program runs what a folder of the user's work holds, wherever it lies: in a
    // repository's git folder its hooks and the settings files that may name programs, and the
    // editors' task and settings folders of a project.
    static const QString& gitHooksFolder();
    static const QStringList& gitSettingsFiles();
    static const QList<GitSetting>& gitSettings();
    static const QStringList& editorFolders();
    // The session's and the system's services a command may reach; all others stay out of its sight.
    static const QList<BusService>& sessionBusServices();
    static const QList<BusService>& systemBusServices();
    // Parts of environment variable names that mark a credential, matched ignoring case.
    static const QStringList& credentialNameParts();
    // Words of environment variable names, between underscores, that mark a credential:
    // GITHUB_PAT, not PATH.
    static const QStringList& credentialNameWords();
    // Whole names of credentials no part of their names gives away; a last "*" for every name it
    // begins.
    static const QStringList& credentialNames();
    // Variables that hand a command an agent holding keys or a daemon acting for the user.
    static const QStringList& agentVariables();
    // Sockets outside the home that reach such agents and daemons, and the tickets they keep there.
    // "$NAME" stands for the path a variable holds, "%U" for the user's number, a last part ending
    // in "*" for every entry it begins.
    static const QStringList& agentSockets();
};

} // namespace kolvi
