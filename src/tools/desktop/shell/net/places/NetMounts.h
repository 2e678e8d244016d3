#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kolvi {

// The bubblewrap arguments that make one command's net, from the net's tables (NetTables) and the
// file system as it is when the command starts: the system and the home read-only; writable the
// home's non-hidden entries, the temp folders and the tools' caches; the cache folder the command's
// own; the secret places hidden whole (what tools need of them shown read-only), the places that
// run later read-only where a command could otherwise write them; no agent's or daemon's socket,
// the buses only through their filter; a /dev of its own, its own process and System V namespaces,
// no capabilities. Whatever a command left in the places it may write makes no mount fail. Reads
// the file system: run it off the GUI thread.
class NetMounts {
public:
    // The net's own files, at the same paths outside it and inside.
    struct Folders {
        // Hidden from the command but for the parts below.
        QString net;
        // An empty read-only file, bound over secret files.
        QString emptyFile;
        // A stand-in for each program that hands a request to the desktop, by the program's name.
        QString standIns;
        // This command's folder for those requests, and where the stand-ins see it.
        QString handOvers;
        QString handOversInside;
        // The filter's sockets; empty: that bus stays out of reach.
        QString sessionBus;
        QString systemBus;
    };

    // The names of the programs whose stand-ins hand their requests to the desktop.
    static const QStringList& handOverPrograms();

    // The variables of an environment that hold credentials or hand over an agent: not even
    // bubblewrap, whose own environment the command could read, is given them.
    static QStringList credentialVariables(const QProcessEnvironment& environment);

    // The arguments, up to the command's own, of bubblewrap reporting its status on descriptor
    // statusDescriptor; environment is what the command would run with; readOnly: what else is
    // read-only in the places the command may write (folders of programs, repositories' hooks,
    // editors' folders, launchers).
    static QStringList arguments(const Folders& folders, const QProcessEnvironment& environment, int statusDescriptor,
                                 const QStringList& readOnly = {});
    // Up to the command, what shows bubblewrap starts here as a command's net needs it: every kind of
    // mount and namespace that net makes, on the system's folders only, so nothing of the home can
    // keep it from starting.
    static QStringList probeArguments();
};

} // namespace kolvi
