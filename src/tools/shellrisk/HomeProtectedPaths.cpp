#include "tools/shellrisk/HomeProtectedPaths.h"

#include <QRegularExpression>

#include <algorithm>

namespace kolvi {

namespace {

HomeProtectedPaths::Location secret(const char* path, QStringList sharedEntries = {})
{
    return {QString::fromUtf8(path), true, false, std::move(sharedEntries)};
}

HomeProtectedPaths::Location runsLater(const char* path)
{
    return {QString::fromUtf8(path), false, true, {}};
}

HomeProtectedPaths::Location both(const char* path, QStringList sharedEntries = {})
{
    return {QString::fromUtf8(path), true, true, std::move(sharedEntries)};
}

} // namespace

const QList<HomeProtectedPaths::Location>& HomeProtectedPaths::locations()
{
    static const QList<Location> table{
        // ssh's keys and its settings, which name commands it runs; the public halves and the known
        // hosts are what ssh and git are meant to read.
        both(".ssh", {QStringLiteral("*.pub"), QStringLiteral("known_hosts")}),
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
        // This program's own settings and records, with the user's keys among them.
        both(".config/Yorb"),
        runsLater(".local/share/Yorb"),
        runsLater(".local/state/Yorb"),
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
        // Settings that name commands programs run, and the folders first on the command search path.
        runsLater(".gitconfig"),
        runsLater(".config/git"),
        runsLater(".vimrc"),
        runsLater(".local/bin"),
        runsLater("bin"),
    };
    return table;
}

bool HomeProtectedPaths::isShared(const Location& location, const QString& entryName)
{
    return std::any_of(location.sharedEntries.begin(), location.sharedEntries.end(), [&](const QString& pattern) {
        return QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(entryName).hasMatch();
    });
}

HomeProtectedPaths::Protection HomeProtectedPaths::of(const QString& relativePath)
{
    Protection protection;
    for (const Location& location : locations()) {
        const bool at = relativePath == location.path;
        if (!at && !relativePath.startsWith(location.path + QLatin1Char('/')))
            continue;
        protection.runsLater = protection.runsLater || location.runsLater;
        if (location.holdsSecrets
            && (at || !isShared(location, relativePath.mid(location.path.size() + 1).section(QLatin1Char('/'), 0, 0))))
            protection.holdsSecrets = true;
    }
    return protection;
}

} // namespace kolvi
