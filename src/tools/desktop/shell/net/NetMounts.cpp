#include "tools/desktop/shell/net/NetMounts.h"

#include "tools/desktop/shell/net/NetPlaces.h"
#include "tools/netrules/HomeProtectedPaths.h"
#include "tools/netrules/NetTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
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

bool isWithin(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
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

    QStringList build(int statusDescriptor)
    {
        system();
        home();
        places();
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

    // Read-only, though it may lie in a temp folder, but for the non-hidden entries there now.
    void home()
    {
        add("--ro-bind", m_home, m_home);
        const QStringList names = QDir(m_home).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QString path = m_home + QLatin1Char('/') + name;
            if (NetPlaces::isWritableEntry(path))
                add("--bind", path, path);
        }
        // The XDG folders set outside the home are as read-only as their places in it.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            const QString folder = QDir::cleanPath(m_environment.value(QString::fromLatin1(variable)));
            if (QDir::isAbsolutePath(folder) && !isWithin(folder, m_home) && kindOf(folder) == Kind::folder)
                add("--ro-bind", folder, folder);
        }
    }

    QStringList pathsOf(const QString& place) const { return NetPlaces::pathsOf(place, m_environment); }

    // The tools' caches writable, then what runs later read-only, then the secrets hidden; each
    // after the places it may lie in, so none is covered by a later mount.
    void places()
    {
        QList<HomePlace> table = NetTables::homePlaces();
        std::sort(table.begin(), table.end(), [](const HomePlace& a, const HomePlace& b) { return a.path < b.path; });
        for (const HomePlace& place : std::as_const(table)) {
            for (const QString& path : pathsOf(place.path)) {
                if (place.isToolCache && kindOf(path) == Kind::folder)
                    add("--bind", path, path);
            }
        }
        for (const HomePlace& place : std::as_const(table)) {
            for (const QString& path : pathsOf(place.path)) {
                if (place.runsLater && kindOf(path) != Kind::missing)
                    add("--ro-bind", path, path);
            }
        }
        for (const HomePlace& place : std::as_const(table)) {
            for (const QString& path : pathsOf(place.path)) {
                if (place.holdsSecrets)
                    hide(path, place);
            }
        }
    }

    // An empty read-only folder over a folder, with what holds no secret shown in it; the empty
    // file over anything else.
    void hide(const QString& path, const HomePlace& place = {})
    {
        const Kind kind = kindOf(path);
        if (kind == Kind::missing)
            return;
        if (kind == Kind::other) {
            add("--ro-bind", m_folders.emptyFile, path);
            return;
        }
        add("--tmpfs", path);
        const QStringList entries =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            if (HomeProtectedPaths::isShared(place, entry))
                add("--ro-bind", path + QLatin1Char('/') + entry, path + QLatin1Char('/') + entry);
        }
        add("--remount-ro", path);
    }

    void agentSockets()
    {
        for (const QString& entry : NetTables::agentSockets()) {
            for (const QString& path : socketPaths(entry))
                hide(path);
        }
        // The session's own runtime folder: keyring, agents, the user's service manager, the bus.
        if (QDir::isAbsolutePath(m_runtime) && kindOf(m_runtime) == Kind::folder)
            add("--tmpfs", m_runtime);
    }

    QStringList socketPaths(QString entry) const
    {
        if (entry.startsWith(u'$')) {
            const QString variable = entry.mid(1).section(QLatin1Char('/'), 0, 0);
            const QString value = m_environment.value(variable);
            if (value.isEmpty())
                return {};
            entry = value + entry.mid(variable.size() + 1);
        }
        entry.replace(QStringLiteral("%U"), QString::number(::getuid()));
        if (!entry.endsWith(u'*'))
            return {QDir::cleanPath(entry)};
        const QString folder = entry.section(QLatin1Char('/'), 0, -2);
        const QByteArray begins = QFile::encodeName(entry.section(QLatin1Char('/'), -1).chopped(1));
        QStringList paths;
        // The temp folder may hold thousands of entries: only their names are read.
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(QFile::encodeName(folder).constData()),
                                                          &::closedir);
        while (const dirent* found = listing ? ::readdir(listing.get()) : nullptr) {
            const std::string_view name(found->d_name);
            if (name.starts_with(begins.constData()) && name != "." && name != "..")
                paths << folder + QLatin1Char('/') + QFile::decodeName(found->d_name);
        }
        return paths;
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
    const QStringList& parts = NetTables::credentialNameParts();
    QStringList names = environment.keys();
    names.removeIf([&](const QString& name) {
        return !NetTables::agentVariables().contains(name)
            && std::none_of(parts.begin(), parts.end(),
                            [&](const QString& part) { return name.contains(part, Qt::CaseInsensitive); });
    });
    return names;
}

QStringList NetMounts::arguments(const Folders& folders, const QProcessEnvironment& environment, int statusDescriptor)
{
    return Builder(folders, environment).build(statusDescriptor);
}

QStringList NetMounts::probeArguments()
{
    const Folders none;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return Builder(none, environment).probe();
}

} // namespace kolvi
