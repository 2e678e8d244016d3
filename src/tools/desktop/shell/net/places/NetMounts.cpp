#include "tools/desktop/shell/net/places/NetMounts.h"

#include "tools/desktop/posix/FileDescriptor.h"
#include "tools/desktop/posix/PathWithin.h"
#include "tools/desktop/shell/net/places/NetPlaces.h"
#include "tools/netrules/CredentialVariables.h"
#include "tools/netrules/HomeProtectedPaths.h"
#include "tools/netrules/NetTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kolvi {

namespace {

using HomePlace = NetTables::HomePlace;

enum class Kind { missing, folder, other };

// What a path is, through its links: a mount goes where they lead.
Kind kindOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::missing;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::other;
}

QString busSocket(const QString& address)
{
    static const QLatin1StringView prefix("unix:path=");
    if (!address.startsWith(prefix))
        return {};
    return address.mid(prefix.size()).section(QLatin1Char(','), 0, 0);
}

class Builder {
public:
    Builder(const NetMounts::Folders& folders, const QProcessEnvironment& environment)
        : m_folders(folders)
        , m_environment(environment)
        , m_home(QDir::cleanPath(QDir::homePath()))
        , m_runtime(QDir::cleanPath(environment.value(QStringLiteral("XDG_RUNTIME_DIR"))))
    {
    }

    QStringList build(int statusDescriptor, const QStringList& readOnly)
    {
        system();
        home();
        places(readOnly);
        agentSockets();
        buses();
        netFolder();
        environment();
        namespaces();
        m_arguments << QStringLiteral("--json-status-fd") << QString::number(statusDescriptor);
        return m_arguments;
    }

    // Every kind of mount a command's net makes, on the system's own folders only.
    QStringList probe()
    {
        system();
        const QString temp = QDir::cleanPath(QDir::tempPath());
        add("--tmpfs", temp);
        add("--ro-bind", QStringLiteral("/dev/null"), temp + QStringLiteral("/probe"));
        add("--remount-ro", temp);
        namespaces();
        return m_arguments;
    }

private:
    void add(const char* operation, const QString& source, const QString& target)
    {
        m_arguments << QString::fromLatin1(operation) << source << target;
    }
    void add(const char* operation, const QString& target) { m_arguments << QString::fromLatin1(operation) << target; }

    // The system read-only with a /dev of its own (no camera, no security key, no disk), the temp
    // folders writable.
    void system()
    {
        add("--ro-bind", QStringLiteral("/"), QStringLiteral("/"));
        add("--dev", QStringLiteral("/dev"));
        add("--proc", QStringLiteral("/proc"));
        for (const QString& temp : NetPlaces::tempFolders()) {
            if (kindOf(temp) == Kind::folder && !isWithin(temp, m_home))
                add("--bind", temp, temp);
        }
    }

    // Read-only, though it may lie in a temp folder, but for the non-hidden entries there now that
    // hold neither secrets nor programs.
    void home()
    {
        add("--ro-bind", m_home, m_home);
        const QStringList names = QDir(m_home).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QString path = m_home + QLatin1Char('/') + name;
            if (NetPlaces::isWritableEntry(path) && NetPlaces::isOpenToCommands(path, m_environment, false)) {
                add("--bind", path, path);
                m_writable << path;
            }
        }
        // The XDG folders set outside the home are as read-only as their places in it.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            const QString folder = QDir::cleanPath(m_environment.value(QString::fromLatin1(variable)));
            if (QDir::isAbsolutePath(folder) && !isWithin(folder, m_home) && kindOf(folder) == Kind::folder)
                add("--ro-bind", folder, folder);
        }
    }

    QStringList pathsOf(const QString& place) const { return NetPlaces::pathsOf(place, m_environment); }

    // The places' mounts, each after the places it may lie in, so none is covered by a later one: the
    // command's own empty folders, the tools' caches writable in them or wherever they lie, what
    // runs later read-only where a command could otherwise write, the secrets hidden where a
    // command can see them.
    void places(const QStringList& readOnly)
    {
        QList<HomePlace> table = NetTables::homePlaces();
        std::sort(table.begin(), table.end(), [](const HomePlace& a, const HomePlace& b) { return a.path < b.path; });
        const auto each = [&](bool HomePlace::*kind,
                              const std::function<void(const QString&, const HomePlace&)>& mount) {
            for (const HomePlace& place : std::as_const(table)) {
                for (const QString& path : place.*kind ? pathsOf(place.path) : QStringList())
                    mount(path, place);
            }
        };
        each(&HomePlace::isThrowaway, [this](const QString& path, const HomePlace&) {
            const std::optional<QString> target = mountPoint(path);
            if (target && kindOf(*target) == Kind::folder) {
                add("--tmpfs", *target);
                m_throwaway << *target;
            }
        });
        each(&HomePlace::isToolCache, [this](const QString& path, const HomePlace&) {
            const std::optional<QString> target = mountPoint(path);
            if (target && kindOf(*target) == Kind::folder)
                add("--bind", *target, *target);
        });
        each(&HomePlace::runsLater, [this](const QString& path, const HomePlace&) {
            if (kindOf(path) != Kind::missing && isWithinWritable(path))
                readOnlyAt(path);
        });
        for (const QString& path : readOnly)
            readOnlyAt(path);
        each(&HomePlace::holdsSecrets, [this](const QString& path, const HomePlace& place) {
            if (!isThrownAway(path))
                hide(path, place);
        });
    }

    void readOnlyAt(const QString& path)
    {
        if (const std::optional<QString> target = mountPoint(path))
            add("--ro-bind", *target, *target);
    }

    // Where a mount for a path goes: the path with every link in it followed. A link a command may
    // have made can't make the net fail or hide what commands run on: it counts only when it leads
    // to one of the user's own files, not over the home, the folders the net opens or its own, nor
    // into the kernel's file systems. Nothing when nothing is there.
    std::optional<QString> mountPoint(const QString& path) const
    {
        if (kindOf(path) == Kind::missing)
            return std::nullopt;
        const QString target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty() || target == QDir::cleanPath(path))
            return target.isEmpty() ? std::nullopt : std::optional<QString>(target);
        struct stat info { };
        if (::lstat(QFile::encodeName(target).constData(), &info) != 0 || info.st_uid != ::geteuid())
            return std::nullopt;
        for (const QString& kernel : {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")}) {
            if (isWithin(target, kernel))
                return std::nullopt;
        }
        QStringList opened = m_writable + NetPlaces::tempFolders();
        opened << m_home << m_runtime << m_folders.net;
        if (isWithin(target, m_folders.net) || std::any_of(opened.begin(), opened.end(), [&](const QString& folder) {
                return !folder.isEmpty() && isWithin(folder, target);
            }))
            return std::nullopt;
        return target;
    }

    bool isWithinWritable(const QString& path) const
    {
        return std::any_of(m_writable.begin(), m_writable.end(),
                           [&](const QString& folder) { return path != folder && isWithin(path, folder); })
            || NetPlaces::isOpenToCommands(QDir::cleanPath(path + QStringLiteral("/..")), m_environment, false);
    }

    bool isThrownAway(const QString& path) const
    {
        return std::any_of(m_throwaway.begin(), m_throwaway.end(),
                           [&](const QString& folder) { return path != folder && isWithin(path, folder); });
    }

    // An empty read-only folder over a folder, with what holds no secret shown in it; the empty
    // file over anything else.
    void hide(const QString& path, const HomePlace& place = {})
    {
        const std::optional<QString> target = mountPoint(path);
        if (!target)
            return;
        if (kindOf(*target) != Kind::folder) {
            add("--ro-bind", m_folders.emptyFile, *target);
            return;
        }
        add("--tmpfs", *target);
        const QStringList entries = place.sharedEntries.isEmpty()
            ? QStringList()
            : QDir(*target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            if (!HomeProtectedPaths::isShared(place, entry))
                continue;
            // What the entry leads to, shown at the entry's own place: a link of the user's (to a
            // dotfiles folder) is followed, one that leads nowhere leaves the entry out.
            const QString shared = *target + QLatin1Char('/') + entry;
            const QString source = QFileInfo(shared).canonicalFilePath();
            if (!source.isEmpty())
                add("--ro-bind", source, shared);
        }
        add("--remount-ro", *target);
        m_hidden << *target;
    }

    // The agents' sockets and the ticket caches outside the home, as they are: a link in a temp
    // folder is no agent's, and one hidden already or in the runtime folder needs no mount of its own.
    void agentSockets()
    {
        const bool runtimeHidden = QDir::isAbsolutePath(m_runtime) && kindOf(m_runtime) == Kind::folder;
        for (const QString& entry : NetPlaces::agentPlaces(m_environment)) {
            for (const QString& path : agentPaths(entry)) {
                if ((runtimeHidden && isWithin(path, m_runtime)) || isAlreadyHidden(path))
                    continue;
                if (mountPoint(path) == path)
                    hide(path);
            }
        }
        // The session's own runtime folder: keyring, agents, the user's service manager, the bus.
        if (runtimeHidden)
            add("--tmpfs", m_runtime);
    }

    bool isAlreadyHidden(const QString& path) const
    {
        return std::any_of(m_hidden.begin(), m_hidden.end(),
                           [&](const QString& folder) { return isWithin(path, folder); });
    }

    // The entries of a pattern: of its folder's, those that begin so and are the user's; a folder
    // only while an agent listens in it, so no number of leftovers a command made adds mounts.
    static QStringList agentPaths(const QString& entry)
    {
        if (!entry.endsWith(u'*'))
            return {entry};
        const QString folder = entry.section(QLatin1Char('/'), 0, -2);
        const QByteArray begins = QFile::encodeName(entry.section(QLatin1Char('/'), -1).chopped(1));
        QStringList paths;
        // The temp folder may hold thousands of entries: only their names are read, and the owner
        // of those that begin so.
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(QFile::encodeName(folder).constData()),
                                                          &::closedir);
        while (const dirent* found = listing ? ::readdir(listing.get()) : nullptr) {
            const std::string_view name(found->d_name);
            if (!name.starts_with(begins.constData()) || name == "." || name == "..")
                continue;
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(found->d_name);
            struct stat info { };
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::geteuid())
                continue;
            if (S_ISREG(info.st_mode) || (S_ISDIR(info.st_mode) && holdsListeningSocket(path)))
                paths << path;
        }
        return paths;
    }

    static bool holdsListeningSocket(const QString& folder)
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(QFile::encodeName(folder).constData()),
                                                          &::closedir);
        while (const dirent* found = listing ? ::readdir(listing.get()) : nullptr) {
            if (found->d_type == DT_SOCK && isListening(QFile::encodeName(folder) + '/' + found->d_name))
                return true;
        }
        return false;
    }

    static bool isListening(const QByteArray& socketPath)
    {
        sockaddr_un address{};
        if (socketPath.size() >= qsizetype(sizeof address.sun_path))
            return true; // too long to ask: taken for one
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
        const FileDescriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!probe.isOpen())
            return true;
        const int connected = ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        return connected == 0 || errno == EAGAIN || errno == EINPROGRESS;
    }

    // The real buses out of sight, the filter's sockets where programs look for them.
    void buses()
    {
        const QString system = busSocket(m_environment.value(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                                                             QStringLiteral("unix:path=/run/dbus/system_bus_socket")));
        const QString session = busSocket(m_environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        for (const QString& socket : {system, session, QStringLiteral("/run/dbus/system_bus_socket")}) {
            if (!socket.isEmpty())
                hide(socket);
        }
        if (!m_folders.systemBus.isEmpty() && kindOf(QStringLiteral("/run/dbus/system_bus_socket")) != Kind::missing)
            add("--bind", m_folders.systemBus, QStringLiteral("/run/dbus/system_bus_socket"));
        if (!m_folders.sessionBus.isEmpty() && QDir::isAbsolutePath(m_runtime) && kindOf(m_runtime) == Kind::folder)
            add("--bind", m_folders.sessionBus, m_runtime + QStringLiteral("/bus"));
    }

    void netFolder()
    {
        if (!(QDir::isAbsolutePath(m_runtime) && isWithin(m_folders.net, m_runtime)))
            add("--tmpfs", m_folders.net);
        add("--ro-bind", m_folders.standIns, m_folders.standIns);
        add("--bind", m_folders.handOvers, m_folders.handOversInside);
        for (const QString& socket : {m_folders.sessionBus, m_folders.systemBus}) {
            if (!socket.isEmpty())
                add("--bind", socket, socket);
        }
        const QStringList searched =
            m_environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // Every copy on the search path and in the system's folder, whichever a command names.
        for (const QString& program : NetMounts::handOverPrograms()) {
            QStringList found;
            for (const QString& folder : searched + QStringList{QStringLiteral("/usr/bin")}) {
                const QFileInfo candidate(folder + QLatin1Char('/') + program);
                if (candidate.isFile() && candidate.isExecutable())
                    found << candidate.canonicalFilePath();
            }
            found.removeDuplicates();
            for (const QString& path : std::as_const(found))
                add("--ro-bind", m_folders.standIns + QLatin1Char('/') + program, path);
        }
    }

    // Processes and System V shared memory of its own (the screen grabs' segments are the user's):
    // nothing outlives the command.
    void namespaces()
    {
        m_arguments << QStringLiteral("--unshare-pid") << QStringLiteral("--unshare-ipc")
                    << QStringLiteral("--die-with-parent");
        // As root a command keeps every capability a namespace gives unless they are dropped: it could
        // take the hiding mounts away.
        if (::geteuid() == 0)
            m_arguments << QStringLiteral("--cap-drop") << QStringLiteral("ALL");
    }

    void environment()
    {
        const auto setBus = [this](const char* variable, const QString& socket) {
            if (socket.isEmpty())
                add("--unsetenv", QString::fromLatin1(variable));
            else
                add("--setenv", QString::fromLatin1(variable), QStringLiteral("unix:path=") + socket);
        };
        setBus("DBUS_SESSION_BUS_ADDRESS", m_folders.sessionBus);
        setBus("DBUS_SYSTEM_BUS_ADDRESS", m_folders.systemBus);
        add("--setenv", QStringLiteral("PATH"),
            m_folders.standIns + QLatin1Char(':') + m_environment.value(QStringLiteral("PATH")));
    }

    const NetMounts::Folders& m_folders;
    const QProcessEnvironment& m_environment;
    const QString m_home;
    const QString m_runtime;
    QStringList m_arguments;
    // The home's entries bound writable, the command's own folders, the folders hidden.
    QStringList m_writable;
    QStringList m_throwaway;
    QStringList m_hidden;
};

} // namespace

const QStringList& NetMounts::handOverPrograms()
{
    static const QStringList programs{QStringLiteral("xdg-open"), QStringLiteral("xdg-email"),
                                      QStringLiteral("gtk-launch"), QStringLiteral("notify-send"),
                                      QStringLiteral("systemd-run")};
    return programs;
}

QStringList NetMounts::credentialVariables(const QProcessEnvironment& environment)
{
    QStringList names = environment.keys();
    names.removeIf(
        [&](const QString& name) { return !CredentialVariables::isWithheld(name, environment.value(name)); });
    return names;
}

QStringList NetMounts::arguments(const Folders& folders, const QProcessEnvironment& environment, int statusDescriptor,
                                 const QStringList& readOnly)
{
    return Builder(folders, environment).build(statusDescriptor, readOnly);
}

QStringList NetMounts::probeArguments()
{
    const Folders none;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return Builder(none, environment).probe();
}

} // namespace kolvi
