#include "tools/desktop/HandOverCheck.h"

#include "tools/desktop/FileDescriptor.h"
#include "tools/desktop/NetMounts.h"
#include "tools/desktop/NetPlaces.h"
#include "tools/desktop/PathWalk.h"
#include "tools/shellrisk/ShellPaths.h"
#include "tools/shellrisk/ShellRiskReasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <variant>

namespace kolvi {

namespace {

using Reason = std::optional<QString>;

const Reason unreadable = ShellRiskReasons::unreadable;

// Names of files the desktop would hand to a program that runs them.
bool isRunnableName(const QString& name)
{
    static const QRegularExpression runnable(
        QStringLiteral("\\.(desktop|sh|bash|zsh|fish|csh|py|pyw|pl|rb|php|js|mjs|jar|exe|msi|com|bat|cmd|ps1|vbs|"
                       "appimage|run|bin|deb|rpm|snap|flatpak|flatpakref|flatpakrepo|command|tool|service)$"),
        QRegularExpression::CaseInsensitiveOption);
    return runnable.match(name).hasMatch();
}

// Whether an existing file, opened without following a link, is a program or a script.
bool isRunnableFile(const PathWalk& walk)
{
    const QByteArray name = QFile::encodeName(walk.rest().first());
    FileDescriptor file(::openat(walk.folder(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0)
        return true;
    if (S_ISDIR(info.st_mode))
        return false;
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0111) != 0 || isRunnableName(walk.rest().first()))
        return true;
    char start[4] = {};
    const ssize_t read = ::read(file.get(), start, sizeof start);
    return (read >= 2 && start[0] == '#' && start[1] == '!')
        || (read == 4
            && QByteArray(start, 4)
                == "\x7f"
                   "ELF");
}

// A file as the program outside will find it: a secret asks; with runnable, so does a program or a
// script. What isn't there opens nothing.
Reason file(const QString& path, const QString& folder, bool runnable)
{
    // The program outside starts where the command was, when that folder is there outside the net.
    if (!QDir::isAbsolutePath(path) && !QFileInfo(folder).isDir())
        return unreadable;
    const QString absolute = QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path;
    const std::variant<PathWalk, int> walked = PathWalk::walk(absolute);
    const auto* walk = std::get_if<PathWalk>(&walked);
    if (!walk)
        return std::nullopt;
    if (NetPlaces::isHidden(walk->resolved(), QProcessEnvironment::systemEnvironment())
        || ShellPaths::holdsSecrets(walk->resolved()))
        return ShellRiskReasons::readsSecrets;
    if (!runnable || !walk->exists() || walk->rest().isEmpty())
        return std::nullopt;
    return isRunnableFile(*walk) ? unreadable : std::nullopt;
}

// What opening a file or an address starts: the program the desktop keeps for its kind.
Reason opening(const QString& target, const QString& folder)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    static const QStringList harmless{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                      QStringLiteral("sms"), QStringLiteral("tel")};
    const QRegularExpressionMatch match = scheme.match(target);
    if (!match.hasMatch())
        return file(target, folder, true);
    const QString kind = match.captured(1).toLower();
    if (kind == u"file")
        return file(QUrl(target).toLocalFile(), folder, true);
    return harmless.contains(kind) ? std::nullopt : unreadable;
}

Reason xdgOpen(const HandOverRequest& request)
{
    if (request.arguments.size() != 1 || request.arguments.first().startsWith(u'-'))
        return unreadable;
    return opening(request.arguments.first(), request.workingFolder);
}

Reason gtkLaunch(const HandOverRequest& request)
{
    static const QRegularExpression desktopId(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*$"));
    if (request.arguments.isEmpty() || !desktopId.match(request.arguments.first()).hasMatch())
        return unreadable;
    for (qsizetype i = 1; i < request.arguments.size(); ++i) {
        if (const Reason reason = opening(request.arguments[i], request.workingFolder))
            return reason;
    }
    return std::nullopt;
}

// A draft the user sends, or not: only what it attaches is read.
Reason xdgEmail(const HandOverRequest& request)
{
    static const QStringList valued{QStringLiteral("--cc"), QStringLiteral("--bcc"), QStringLiteral("--subject"),
                                    QStringLiteral("--body")};
    const QStringList& words = request.arguments;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == u"--utf8" || !words[i].startsWith(u'-'))
            continue;
        if (i + 1 == words.size())
            return unreadable;
        if (words[i] == u"--attach") {
            if (const Reason reason = file(words[i + 1], request.workingFolder, false))
                return reason;
        } else if (!valued.contains(words[i])) {
            return unreadable;
        }
        ++i;
    }
    return std::nullopt;
}

// A unit of the user's service manager that shows a notification, now or at a time: nothing else
// it could be made to run can be read now for what it will do then.
Reason systemdRun(const HandOverRequest& request)
{
    static const QStringList valued{QStringLiteral("--on-active"),      QStringLiteral("--on-calendar"),
                                    QStringLiteral("--on-boot"),        QStringLiteral("--on-startup"),
                                    QStringLiteral("--on-unit-active"), QStringLiteral("--on-unit-inactive"),
                                    QStringLiteral("--unit"),           QStringLiteral("-u"),
                                    QStringLiteral("--description"),    QStringLiteral("--timer-property")};
    static const QStringList flags{
        QStringLiteral("--user"),           QStringLiteral("--collect"), QStringLiteral("-G"),
        QStringLiteral("--quiet"),          QStringLiteral("-q"),        QStringLiteral("--no-block"),
        QStringLiteral("--no-ask-password")};
    const QStringList& words = request.arguments;
    qsizetype i = 0;
    for (; i < words.size() && words[i].startsWith(u'-'); ++i) {
        const QString option = words[i].section(QLatin1Char('='), 0, 0);
        if (valued.contains(option) && option == words[i])
            ++i;
        else if (!valued.contains(option) && !flags.contains(words[i]))
            return unreadable;
    }
    if (!words.contains(QStringLiteral("--user")) || i >= words.size()
        || QFileInfo(words[i]).fileName() != u"notify-send")
        return unreadable;
    return std::nullopt;
}

} // namespace

Reason HandOverCheck::reasonToAsk(const HandOverRequest& request, const RiskTest& riskTest)
{
    if (!NetMounts::handOverPrograms().contains(request.program))
        return unreadable;
    if (const Reason risk = riskTest(request.commandLine()))
        return risk;
    if (request.program == u"xdg-open")
        return xdgOpen(request);
    if (request.program == u"gtk-launch")
        return gtkLaunch(request);
    if (request.program == u"xdg-email")
        return xdgEmail(request);
    if (request.program == u"systemd-run")
        return systemdRun(request);
    // notify-send: texts, shown.
    return std::nullopt;
}

} // namespace kolvi
