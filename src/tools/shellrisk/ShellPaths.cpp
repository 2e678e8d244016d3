#include "tools/shellrisk/ShellPaths.h"

#include <QRegularExpression>

namespace kolvi {

namespace {

bool matches(const QRegularExpression& expression, const QString& path)
{
    return expression.match(ShellPaths::normalized(path)).hasMatch();
}

} // namespace

bool ShellPaths::isStream(const QString& path)
{
    static const QRegularExpression stream(
        QStringLiteral("^(/dev/(stdin|fd/|tcp/|udp/)|/proc/[^/]+/(task/[^/]+/)?fd/)"));
    return matches(stream, path);
}

bool ShellPaths::runsLater(const QString& path)
{
    static const QRegularExpression later(QStringLiteral(
        "(^|/)\\.(profile|bash_profile|bash_login|bashrc|bash_logout|zshrc|zprofile|zshenv|zlogin|zlogout|xprofile"
        "|xsessionrc|xsession|xinitrc|pam_environment|gitconfig)$"
        "|(^|/)\\.config/(autostart|systemd/user|fish|environment\\.d|git|Yorb)(/|$)"
        "|(^|/)\\.local/(share/systemd/user|share/Yorb|state/Yorb|bin)(/|$)"
        "|^~/bin(/|$)"
        "|(^|/)\\.ssh(/|$)"
        "|(^|/)\\.git/(hooks(/|$)|config$)"));
    return matches(later, path);
}

bool ShellPaths::holdsSecrets(const QString& path)
{
    static const QRegularExpression secrets(
        QStringLiteral("(^|/)\\.ssh/?$"
                       "|(^|/)\\.ssh/([^/]*[*?[][^/]*|id_[^/]*)$"
                       "|(^|/)\\.(gnupg|password-store|aws|azure|docker|kube)(/|$)"
                       "|(^|/)\\.local/share/keyrings(/|$)"
                       "|(^|/)\\.config/(gcloud|gh|hub|Yorb)(/|$)"
                       "|(^|/)\\.(netrc|pgpass|git-credentials|npmrc|pypirc|my\\.cnf)$"
                       "|(^|/)\\.config/git/credentials$"
                       "|(^|/)\\.(cargo|gem)/credentials(\\.toml)?$"
                       "|(^|/)\\.mozilla(/firefox)?/?$"
                       "|(^|/)(logins\\.json|key[34]\\.db|signons\\.sqlite|Login Data|Cookies|cookies\\.sqlite)$"
                       "|(^|/)\\.config/(google-chrome|chromium|BraveSoftware|microsoft-edge|vivaldi|opera)/?$"
                       "|\\.(key|p12|pfx|ppk)$|(^|/)[^/]*(key|private)[^/]*\\.pem$"
                       "|^/etc/(ssl/private|shadow|gshadow)"));
    const QString normal = normalized(path);
    return secrets.match(normal).hasMatch() && !normal.endsWith(QStringLiteral(".pub"));
}

QString ShellPaths::normalized(const QString& path)
{
    static const QRegularExpression home(QStringLiteral("^(\\$HOME|\\$\\{HOME\\}|~)(/|$)"));
    static const QRegularExpression here(QStringLiteral("^(\\./)+"));
    static const QRegularExpression slashes(QStringLiteral("//+"));
    QString normal = path;
    normal.replace(slashes, QStringLiteral("/"));
    normal.replace(home, QStringLiteral("~/"));
    normal.replace(here, QString());
    return normal;
}

} // namespace kolvi
