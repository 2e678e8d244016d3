#include "tools/desktop/shell/net/handover/HandOverCheck.h"

#include "tools/desktop/posix/FileDescriptor.h"
#include "tools/desktop/posix/PathWalk.h"
#include "tools/desktop/posix/PathWithin.h"
#include "tools/desktop/shell/net/handover/ApplicationLaunchCheck.h"
#include "tools/desktop/shell/net/handover/RunnableContent.h"
#include "tools/desktop/shell/net/places/CommandEnvironment.h"
#include "tools/desktop/shell/net/places/NetMounts.h"
#include "tools/desktop/shell/net/places/NetPlaces.h"
#include "tools/shellrisk/ShellPaths.h"
#include "tools/shellrisk/ShellRiskReasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <variant>

namespace kolvi {

namespace {

using Reason = std::optional<QString>;

const Reason unreadable = ShellRiskReasons::unreadable;

// The session's runtime folder holds the sockets and tokens of its services (keyring, agents,
// container registries): nothing of it is handed on.
bool isInRuntimeFolder(const QString& resolvedPath, const QProcessEnvironment& environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!QDir::isAbsolutePath(runtime))
        return false;
    const QString canonical = QFileInfo(runtime).canonicalFilePath();
    return isWithin(resolvedPath, QDir::cleanPath(runtime))
        || (!canonical.isEmpty() && isWithin(resolvedPath, canonical));
}

// Whether an existing entry, opened without following a link, is something the desktop runs.
bool isRunnableFile(const PathWalk& walk)
{
    const QString name = walk.rest().first();
    FileDescriptor file(
        ::openat(walk.folder(), QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0)
        return true;
    if (S_ISDIR(info.st_mode))
        return false;
    return !S_ISREG(info.st_mode) || (info.st_mode & 0111) != 0 || RunnableContent::isRunnable(file.get(), name);
}

// A file as the program outside will find it, through every link: a secret or anything of the
// runtime folder asks, and so does what the desktop runs. What isn't there opens nothing.
Reason file(const QString& path, const QString& folder, const QProcessEnvironment& environment)
{
    // The program outside starts where the command was, when that folder is there outside the net.
    if (!QDir::isAbsolutePath(path) && !QFileInfo(folder).isDir())
        return unreadable;
    const QString absolute = QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path;
    const std::variant<PathWalk, int> walked = PathWalk::walk(absolute);
    const auto* walk = std::get_if<PathWalk>(&walked);
    if (!walk)
        return std::nullopt;
    const QString resolved = walk->resolved();
    if (NetPlaces::isHidden(resolved, environment) || ShellPaths::holdsSecrets(resolved)
        || isInRuntimeFolder(resolved, environment))
        return ShellRiskReasons::readsSecrets;
    if (!walk->exists() || walk->rest().isEmpty())
        return std::nullopt;
    return isRunnableFile(*walk) ? unreadable : std::nullopt;
}

// What opening a file or an address starts: the program the desktop keeps for its kind.
Reason opening(const QString& target, const QString& folder, const QProcessEnvironment& environment)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    static const QStringList harmless{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                      QStringLiteral("sms"), QStringLiteral("tel")};
    const QRegularExpressionMatch match = scheme.match(target);
    if (!match.hasMatch())
        return file(target, folder, environment);
    const QString kind = match.captured(1).toLower();
    if (kind == u"file")
        return file(QUrl(target).toLocalFile(), folder, environment);
    return harmless.contains(kind) ? std::nullopt : unreadable;
}

Reason xdgOpen(const HandOverRequest& request, const QProcessEnvironment& environment)
{
    if (request.arguments.size() != 1 || request.arguments.first().startsWith(u'-'))
        return unreadable;
    return opening(request.arguments.first(), request.workingFolder, environment);
}

Reason gtkLaunch(const HandOverRequest& request, const QProcessEnvironment& environment)
{
    static const QRegularExpression desktopId(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*$"));
    if (request.arguments.isEmpty() || !desktopId.match(request.arguments.first()).hasMatch()
        || !ApplicationLaunchCheck::runsOnlyWhatWasRead(request.arguments.first(), environment))
        return unreadable;
    for (qsizetype i = 1; i < request.arguments.size(); ++i) {
        if (Reason reason = opening(request.arguments[i], request.workingFolder, environment))
            return reason;
    }
    return std::nullopt;
}

// A draft the user sends, or not: only what it attaches is read.
Reason xdgEmail(const HandOverRequest& request, const QProcessEnvironment& environment)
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
            if (Reason reason = file(words[i + 1], request.workingFolder, environment))
                return reason;
        } else if (!valued.contains(words[i])) {
            return unreadable;
        }
        ++i;
    }
    return std::nullopt;
}

// A property of the reminder's timer that names no other unit: when it elapses and how.
bool isTimerSetting(const QString& property)
{
    static const QStringList settings{
        QStringLiteral("AccuracySec"),     QStringLiteral("RandomizedDelaySec"), QStringLiteral("FixedRandomDelay"),
        QStringLiteral("Persistent"),      QStringLiteral("WakeSystem"),         QStringLiteral("RemainAfterElapse"),
        QStringLiteral("OnActiveSec"),     QStringLiteral("OnBootSec"),          QStringLiteral("OnStartupSec"),
        QStringLiteral("OnUnitActiveSec"), QStringLiteral("OnUnitInactiveSec"),  QStringLiteral("OnCalendar"),
        QStringLiteral("OnClockChange"),   QStringLiteral("OnTimezoneChange")};
    return property.contains(u'=') && settings.contains(property.section(QLatin1Char('='), 0, 0));
}

// Where the notification program of a reminder stands among systemd-run's words: a unit of the
// user's service manager that shows a notification, now or at a time, with --user and every other
// option before it and none that names another unit. Nothing when the request is anything else:
// nothing else it could be made to run can be read now for what it will do then.
std::optional<qsizetype> reminder(const HandOverRequest& request)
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
    bool forUser = false;
    qsizetype i = 0;
    for (; i < words.size() && words[i].startsWith(u'-'); ++i) {
        if (words[i] == u"--") {
            ++i;
            break;
        }
        const QString option = words[i].section(QLatin1Char('='), 0, 0);
        if (!valued.contains(option)) {
            if (!flags.contains(words[i]))
                return std::nullopt;
            forUser = forUser || words[i] == u"--user";
            continue;
        }
        const bool separate = option == words[i];
        if (separate && ++i == words.size())
            return std::nullopt;
        const QString value = separate ? words[i] : words[i].section(QLatin1Char('='), 1);
        if (option == u"--timer-property" && !isTimerSetting(value))
            return std::nullopt;
    }
    if (!forUser || i >= words.size() || words[i] != u"notify-send")
        return std::nullopt;
    return i;
}

} // namespace

QString HandOverCheck::systemProgram(const QString& name)
{
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

HandOverCheck::Verdict HandOverCheck::judge(const HandOverRequest& request, const RiskTest& riskTest)
{
    Verdict verdict{std::nullopt, request};
    if (!NetMounts::handOverPrograms().contains(request.program)) {
        verdict.toRun.program.clear();
        verdict.reasonToAsk = unreadable;
        return verdict;
    }
    verdict.toRun.program = systemProgram(request.program);
    verdict.reasonToAsk = riskTest(request.commandLine());
    if (verdict.reasonToAsk)
        return verdict;
    const QProcessEnvironment environment = CommandEnvironment::forCommands();
    if (request.program == u"xdg-open") {
        verdict.reasonToAsk = xdgOpen(request, environment);
    } else if (request.program == u"gtk-launch") {
        verdict.reasonToAsk = gtkLaunch(request, environment);
    } else if (request.program == u"xdg-email") {
        verdict.reasonToAsk = xdgEmail(request, environment);
    } else if (request.program == u"systemd-run") {
        const std::optional<qsizetype> notification = reminder(request);
        if (!notification)
            verdict.reasonToAsk = unreadable;
        else if (const QString shows = systemProgram(QStringLiteral("notify-send")); !shows.isEmpty())
            verdict.toRun.arguments[*notification] = shows;
        else
            verdict.toRun.program.clear();
    }
    // notify-send: texts, shown.
    return verdict;
}

} // namespace kolvi
