#include "tools/netrules/NetTables.h"

namespace kolvi {

namespace {

using HomePlace = NetTables::HomePlace;
using BusService = NetTables::BusService;

HomePlace secret(const char* path, QStringList sharedEntries = {})
{
    return {QString::fromUtf8(path), true, false, false, std::move(sharedEntries)};
}

HomePlace runsLater(const char* path)
{
    return {QString::fromUtf8(path), false, true, false, {}};
}

HomePlace both(const char* path, QStringList sharedEntries = {})
{
    return {QString::fromUtf8(path), true, true, false, std::move(sharedEntries)};
}

HomePlace toolCache(const char* path)
{
    return {QString::fromUtf8(path), false, false, true, {}};
}

HomePlace throwaway(const char* path)
{
    return {QString::fromUtf8(path), false, false, false, {}, true};
}

NetTables::GitSetting runs(const char* key)
{
    return {QString::fromLatin1(key), false};
}

NetTables::GitSetting runsShellCommand(const char* key)
{
    return {QString::fromLatin1(key), true};
}

// A service that answers what it is and what it holds, and the given queries of its own, but is
// asked to do nothing. statusObjects: the only objects whose properties may be read ("/*" ending a
// subtree); none: every object's.
BusService readOnly(const char* name, const QStringList& queries = {}, const QStringList& statusObjects = {})
{
    QStringList calls{QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect"),
                      QStringLiteral("org.freedesktop.DBus.Peer.Ping"),
                      QStringLiteral("org.freedesktop.DBus.ObjectManager.GetManagedObjects")};
    for (const char* reading : {"org.freedesktop.DBus.Properties.Get", "org.freedesktop.DBus.Properties.GetAll"}) {
        if (statusObjects.isEmpty())
            calls << QString::fromLatin1(reading);
        for (const QString& object : statusObjects)
            calls << QString::fromLatin1(reading) + QLatin1Char('@') + object;
    }
    return {QString::fromUtf8(name), calls + queries};
}

QStringList queries(const char* interface, std::initializer_list<const char*> methods)
{
    QStringList calls;
    for (const char* method : methods)
        calls << QString::fromLatin1(interface) + QLatin1Char('.') + QString::fromLatin1(method);
    return calls;
}

// The service manager's units and jobs, whose properties say how they stand (systemctl
// list-timers, status of a unit). Not the manager's own: its Environment holds what the session
// imported into it, tokens the net keeps from commands included.
QStringList systemdStatusObjects()
{
    return {QStringLiteral("/org/freedesktop/systemd1/unit/*"), QStringLiteral("/org/freedesktop/systemd1/job/*")};
}

// What lists the service manager's units, timers and jobs (systemctl list-timers, status).
QStringList systemdQueries()
{
    return queries("org.freedesktop.systemd1.Manager",
                   {"ListUnits", "ListUnitsFiltered", "ListUnitsByPatterns", "ListUnitsByNames", "ListUnitFiles",
                    "ListUnitFilesByPatterns", "ListJobs", "GetUnit", "GetUnitByPID", "GetDefaultTarget"});
}

} // namespace

const QList<HomePlace>& NetTables::homePlaces()
{
    static const QList<HomePlace> table{
        // ssh's keys and its settings, which name commands it runs; the public halves, the known hosts
        // and the settings are what ssh and git are meant to read.
        both(".ssh", {QStringLiteral("*.pub"), QStringLiteral("known_hosts"), QStringLiteral("config")}),
        // Keyrings, wallets and password stores.
        secret(".gnupg"),
        secret(".password-store"),
        secret(".local/share/keyrings"),
        secret(".local/share/kwalletd"),
        secret(".kde/share/apps/kwallet"),
        secret(".kde4/share/apps/kwallet"),
        // Browser profiles: saved logins and the cookies of every session.
        secret(".mozilla"),
        secret("snap/firefox/common/.mozilla"),
        secret(".var/app/org.mozilla.firefox/.mozilla"),
        secret(".config/google-chrome"),
        secret(".config/chromium"),
        secret(".config/BraveSoftware"),
        secret(".config/microsoft-edge"),
        secret(".config/vivaldi"),
        secret(".config/opera"),
        // The tokens of cloud, hosting and package-registry tools.
        secret(".aws"),
        secret(".azure"),
        secret(".docker"),
        secret(".kube"),
        secret(".config/gcloud"),
        secret(".config/gh"),
        secret(".config/hub"),
        secret(".netrc"),
        secret(".pgpass"),
        secret(".git-credentials"),
        secret(".config/git/credentials"),
        secret(".npmrc"),
        secret(".pypirc"),
        secret(".my.cnf"),
        secret(".cargo/credentials"),
        secret(".cargo/credentials.toml"),
        secret(".gem/credentials"),
        secret(".config/rclone"),
        secret(".config/containers/auth.json"),
        secret(".m2/settings.xml"),
        secret(".m2/settings-security.xml"),
        secret(".gradle/gradle.properties"),
        secret(".terraform.d/credentials.tfrc.json"),
        secret(".terraformrc"),
        secret(".vault-token"),
        secret(".config/doctl"),
        secret(".config/op"),
        secret(".config/Bitwarden CLI"),
        secret(".s3cfg"),
        secret(".boto"),
        secret(".pki"),
        secret(".config/glab-cli"),
        secret(".config/hcloud"),
        secret(".minikube"),
        secret(".passwd-s3fs"),
        secret(".config/configstore"),
        // Encryption keys: sops' age keys.
        secret(".config/sops"),
        // Saved logins of version control, file transfer and remote desktops.
        secret(".subversion/auth"),
        secret(".config/filezilla"),
        secret(".local/share/remmina"),
        secret(".config/remmina"),
        // git's credential cache answers on a socket to whoever asks.
        secret(".cache/git/credential"),
        secret(".git-credential-cache"),
        // Mail and messengers: their accounts, passwords and sessions.
        secret(".msmtprc"),
        secret(".config/msmtp"),
        secret(".authinfo"),
        secret(".authinfo.gpg"),
        secret(".fetchmailrc"),
        secret(".purple"),
        secret(".thunderbird"),
        secret("snap/thunderbird/common/.thunderbird"),
        secret(".var/app/org.mozilla.Thunderbird/.thunderbird"),
        secret(".local/share/evolution"),
        secret(".config/evolution"),
        secret(".config/Signal"),
        secret(".local/share/TelegramDesktop"),
        secret(".config/discord"),
        secret(".config/Slack"),
        secret(".config/Element"),
        secret(".var/app/org.signal.Signal"),
        secret(".var/app/org.telegram.desktop"),
        secret(".var/app/com.discordapp.Discord"),
        secret(".var/app/com.slack.Slack"),
        // Browsers as snaps and as Flatpaks.
        secret("snap/chromium/common/chromium"),
        secret(".var/app/org.chromium.Chromium"),
        secret(".var/app/com.google.Chrome"),
        secret(".var/app/com.brave.Browser"),
        secret(".var/app/com.microsoft.Edge"),
        secret(".var/app/com.vivaldi.Vivaldi"),
        // Shell and console histories: the passwords and tokens typed on a command line.
        secret(".bash_history"),
        secret(".zsh_history"),
        secret(".zhistory"),
        secret(".histfile"),
        secret(".local/share/fish/fish_history"),
        secret(".python_history"),
        secret(".node_repl_history"),
        secret(".psql_history"),
        secret(".mysql_history"),
        secret(".sqlite_history"),
        secret(".lesshst"),
        secret(".viminfo"),
        // This program's own folders: settings, records with the fall-back session, the debug log that
        // keeps the start of every tool's result, and the cache.
        both(".config/Yorb"),
        both(".local/share/Yorb"),
        both(".local/state/Yorb"),
        secret(".cache/Yorb"),
        // What the shells and the session run at start.
        runsLater(".profile"),
        runsLater(".bash_profile"),
        runsLater(".bash_login"),
        runsLater(".bashrc"),
        runsLater(".bashrc.d"),
        runsLater(".bash_aliases"),
        runsLater(".bash_logout"),
        runsLater(".zshrc"),
        runsLater(".zprofile"),
        runsLater(".zshenv"),
        runsLater(".zlogin"),
        runsLater(".zlogout"),
        runsLater(".config/fish"),
        runsLater(".xprofile"),
        runsLater(".xsessionrc"),
        runsLater(".xsession"),
        runsLater(".xinitrc"),
        runsLater(".pam_environment"),
        runsLater(".config/environment.d"),
        runsLater(".config/autostart"),
        runsLater(".config/systemd/user"),
        runsLater(".local/share/systemd/user"),
        runsLater(".local/share/applications"),
        // What a desktop's saved session starts at the next login.
        runsLater(".config/gnome-session"),
        runsLater(".cache/sessions"),
        // Settings that name commands programs run, and the folders first on the command search path.
        runsLater(".gitconfig"),
        runsLater(".config/git"),
        runsLater(".vimrc"),
        runsLater(".local/bin"),
        runsLater("bin"),
        // Folders of programs: Go's, AppImages, conda's and pyenv's installations with their
        // environments (conda's base is first on the search path of every interactive shell).
        runsLater("go/bin"),
        runsLater("Applications"),
        runsLater("miniconda3"),
        runsLater("anaconda3"),
        runsLater("miniforge3"),
        runsLater("mambaforge"),
        runsLater(".conda"),
        runsLater(".pyenv"),
        // What tools run later from their caches: pre-commit's hook repositories, Poetry's
        // environments, zsh's plugin managers.
        runsLater(".cache/pre-commit"),
        runsLater(".cache/pypoetry/virtualenvs"),
        runsLater(".cache/zsh"),
        runsLater(".cache/antibody"),
        runsLater(".cache/antidote"),
        runsLater(".cache/zinit"),
        // The cache folder is the command's own but for the data caches build tools fill as they
        // fetch and build, kept for the next build.
        throwaway(".cache"),
        toolCache(".cache/pip"),
        toolCache(".cache/pypoetry/cache"),
        toolCache(".cache/pypoetry/artifacts"),
        toolCache(".cache/go-build"),
        toolCache(".cache/yarn"),
        toolCache(".cache/node-gyp"),
        toolCache(".cache/ccache"),
        toolCache(".cache/sccache"),
        toolCache(".cache/composer"),
        toolCache(".npm"),
        toolCache(".cargo/registry"),
        toolCache(".cargo/git"),
        toolCache(".gradle/caches"),
        toolCache(".gradle/wrapper"),
        toolCache(".m2/repository"),
    };
    return table;
}

const QString& NetTables::gitHooksFolder()
{
    static const QString folder = QStringLiteral("hooks");
    return folder;
}

const QStringList& NetTables::gitSettingsFiles()
{
    static const QStringList files{QStringLiteral("config"), QStringLiteral("config.worktree")};
    return files;
}

const QList<NetTables::GitSetting>& NetTables::gitSettings()
{
    static const QList<GitSetting> table{
        runs("core.hookspath"),
        runs("core.fsmonitor"),
        runs("core.sshcommand"),
        runs("core.gitproxy"),
        runs("core.pager"),
        runs("core.editor"),
        runs("core.askpass"),
        runs("core.alternaterefscommand"),
        runs("sequence.editor"),
        runs("pager.*"),
        runs("interactive.difffilter"),
        // Any alias: one without "!" still runs a program through "-c core.pager=…".
        runs("alias.*"),
        runs("diff.external"),
        runs("diff.*.command"),
        runs("diff.*.textconv"),
        runs("merge.*.driver"),
        runs("filter.*.clean"),
        runs("filter.*.smudge"),
        runs("filter.*.process"),
        runs("difftool.*.cmd"),
        runs("difftool.*.path"),
        runs("mergetool.*.cmd"),
        runs("mergetool.*.path"),
        runs("credential.helper"),
        runs("credential.*.helper"),
        runs("gpg.program"),
        runs("gpg.*.program"),
        runs("gpg.ssh.defaultkeycommand"),
        runs("include.path"),
        runs("includeif.*.path"),
        runs("init.templatedir"),
        runs("remote.*.uploadpack"),
        runs("remote.*.receivepack"),
        // A remote of that kind is reached through the helper program it names.
        runs("remote.*.vcs"),
        // Lets a remote's address be a command (ext::).
        runs("protocol.allow"),
        runs("protocol.*.allow"),
        runsShellCommand("submodule.*.update"),
        runs("trailer.*.command"),
        runs("trailer.*.cmd"),
        runs("web.browser"),
        runs("browser.*.cmd"),
        runs("browser.*.path"),
        runs("man.*.cmd"),
        runs("man.*.path"),
        runs("sendemail.smtpserver"),
        runs("sendemail.*.smtpserver"),
        runs("sendemail.tocmd"),
        runs("sendemail.cccmd"),
        runs("sendemail.*.tocmd"),
        runs("sendemail.*.cccmd"),
        runs("uploadpack.packobjectshook"),
    };
    return table;
}

const QStringList& NetTables::editorFolders()
{
    static const QStringList folders{QStringLiteral(".vscode"), QStringLiteral(".idea")};
    return folders;
}

const QList<BusService>& NetTables::sessionBusServices()
{
    static const QList<BusService> table{
        // The user's services and timers may be listed (systemctl --user list-timers), not started,
        // stopped or made.
        readOnly("org.freedesktop.systemd1", systemdQueries(), systemdStatusObjects()),
        // Media players, driven as the agent is told to.
        {QStringLiteral("org.mpris.MediaPlayer2.*"), {}},
    };
    return table;
}

const QList<BusService>& NetTables::systemBusServices()
{
    static const QList<BusService> table{
        readOnly("org.freedesktop.systemd1", systemdQueries(), systemdStatusObjects()),
        readOnly(
            "org.freedesktop.login1",
            queries("org.freedesktop.login1.Manager",
                    {"ListSessions", "ListUsers", "ListSeats", "ListInhibitors", "GetSession", "GetUser", "GetSeat",
                     "GetSessionByPID", "GetUserByPID", "CanPowerOff", "CanReboot", "CanSuspend", "CanHibernate"})),
        // Devices and connections by their properties; GetSecrets and the acting calls stay out.
        readOnly("org.freedesktop.NetworkManager",
                 {QStringLiteral("org.freedesktop.NetworkManager.GetDevices"),
                  QStringLiteral("org.freedesktop.NetworkManager.GetAllDevices"),
                  QStringLiteral("org.freedesktop.NetworkManager.Settings.ListConnections"),
                  QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection.GetSettings")}),
        readOnly("org.freedesktop.UDisks2", {QStringLiteral("org.freedesktop.UDisks2.Manager.GetBlockDevices")}),
        readOnly("org.freedesktop.UPower",
                 {QStringLiteral("org.freedesktop.UPower.EnumerateDevices"),
                  QStringLiteral("org.freedesktop.UPower.GetDisplayDevice")}),
        readOnly("org.freedesktop.hostname1"),
        readOnly("org.freedesktop.timedate1"),
        readOnly("org.freedesktop.locale1"),
    };
    return table;
}

const QStringList& NetTables::credentialNameParts()
{
    static const QStringList table{
        QStringLiteral("TOKEN"),      QStringLiteral("SECRET"),     QStringLiteral("PASSWORD"),
        QStringLiteral("PASSWD"),     QStringLiteral("PASSPHRASE"), QStringLiteral("API_KEY"),
        QStringLiteral("APIKEY"),     QStringLiteral("ACCESS_KEY"), QStringLiteral("PRIVATE_KEY"),
        QStringLiteral("CREDENTIAL"),
    };
    return table;
}

const QStringList& NetTables::credentialNameWords()
{
    static const QStringList table{QStringLiteral("PAT"),   QStringLiteral("PASS"),  QStringLiteral("PW"),
                                   QStringLiteral("JWT"),   QStringLiteral("AUTH"),  QStringLiteral("KEY"),
                                   QStringLiteral("CREDS"), QStringLiteral("COOKIE")};
    return table;
}

const QStringList& NetTables::credentialNames()
{
    static const QStringList table{
        QStringLiteral("SSHPASS"),   QStringLiteral("BW_SESSION"),         QStringLiteral("OP_SESSION_*"),
        QStringLiteral("MYSQL_PWD"), QStringLiteral("DOCKER_AUTH_CONFIG"),
    };
    return table;
}

const QStringList& NetTables::agentVariables()
{
    static const QStringList table{
        QStringLiteral("SSH_AUTH_SOCK"),     QStringLiteral("SSH_AGENT_PID"),
        QStringLiteral("GPG_AGENT_INFO"),    QStringLiteral("GNOME_KEYRING_CONTROL"),
        QStringLiteral("GNOME_KEYRING_PID"), QStringLiteral("DOCKER_HOST"),
        QStringLiteral("CONTAINER_HOST"),    QStringLiteral("TMUX"),
        QStringLiteral("TMUX_PANE"),         QStringLiteral("STY"),
        QStringLiteral("KRB5CCNAME"),
    };
    return table;
}

const QStringList& NetTables::agentSockets()
{
    static const QStringList table{
        QStringLiteral("$SSH_AUTH_SOCK"),
        QStringLiteral("/tmp/ssh-*"),
        QStringLiteral("/tmp/tmux-%U"),
        QStringLiteral("$TMUX_TMPDIR/tmux-%U"),
        QStringLiteral("/tmp/.ICE-unix"),
        QStringLiteral("/run/docker.sock"),
        QStringLiteral("/run/containerd"),
        QStringLiteral("/run/podman"),
        QStringLiteral("/run/screen"),
        QStringLiteral("/run/user/%U"),
        // Kerberos' ticket caches.
        QStringLiteral("$KRB5CCNAME"),
        QStringLiteral("/tmp/krb5cc_%U*"),
    };
    return table;
}

} // namespace kolvi
