#include "tools/desktop/shell/net/handover/ApplicationLaunchCheck.h"

#include "tools/desktop/posix/FileDescriptor.h"
#include "tools/desktop/posix/PathWalk.h"
#include "tools/desktop/shell/net/places/NetPlaces.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace kolvi {

namespace {

// More than any launcher holds.
constexpr qint64 largestLauncher = qint64{64} * 1024;

QString home()
{
    return QDir::cleanPath(QDir::homePath());
}

// Where the desktop looks for launchers, in its order.
QStringList applicationFolders(const QProcessEnvironment& environment)
{
    const QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    QStringList folders{QDir::isAbsolutePath(dataHome) ? dataHome : home() + QStringLiteral("/.local/share")};
    const QString dataDirs = environment.value(QStringLiteral("XDG_DATA_DIRS"));
    folders << (dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dataDirs)
                   .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList applications;
    for (const QString& folder : std::as_const(folders)) {
        if (QDir::isAbsolutePath(folder))
            applications << QDir::cleanPath(folder) + QStringLiteral("/applications");
    }
    return applications;
}

// The launcher of a desktop id in one folder: its file is named by the id, or lies in subfolders
// whose names, joined by dashes, begin the id.
std::optional<QString> launcherIn(const QString& folder, const QString& fileName)
{
    const QString direct = folder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(direct))
        return direct;
    QDirIterator found(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::System,
                       QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (found.hasNext()) {
        const QString path = found.next();
        if (path.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-')) == fileName)
            return path;
    }
    return std::nullopt;
}

// A value of a launcher's key with its escapes undone.
QString unescaped(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar escaped = value[++i];
        text += escaped == u's' ? QChar(u' ')
            : escaped == u'n'   ? QChar(u'\n')
            : escaped == u't'   ? QChar(u'\t')
            : escaped == u'r'   ? QChar(u'\r')
                                : escaped;
    }
    return text;
}

// A launcher's command line, as its "Exec" key gives it.
std::optional<QString> commandLineOf(const QByteArray& launcher)
{
    bool inEntry = false;
    for (const QByteArray& rawLine : launcher.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.section(QLatin1Char('='), 0, 0).trimmed() == u"Exec")
            return unescaped(line.section(QLatin1Char('='), 1).trimmed());
    }
    return std::nullopt;
}

// The words of a command line, as the desktop splits it: at spaces outside double quotes, a
// backslash in quotes escaping the character after it.
QStringList wordsOf(const QString& commandLine)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (quoted && c == u'\\' && i + 1 < commandLine.size()) {
            word += commandLine[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// Whether a command under the net could write what a path leads to, or make it where it is missing.
bool isWritable(const QString& path, const QProcessEnvironment& environment)
{
    const std::variant<PathWalk, int> walked = PathWalk::walk(path);
    const auto* walk = std::get_if<PathWalk>(&walked);
    return !walk || NetPlaces::isWritable(walk->resolved(), environment, true);
}

// Whether a part of a command line names a file a command under the net could write: a path, or a
// program the search path finds. A relative path can't be judged (its folder is whatever the
// program is in), nor can a first word no program answers to.
bool namesWritable(const QString& part, bool isProgram, const QProcessEnvironment& environment)
{
    static const QRegularExpression homeStart(QStringLiteral("^(~|\\$HOME|\\$\\{HOME\\})/"));
    if (part.isEmpty() || part.startsWith(u'%') || part.startsWith(u'-'))
        return false;
    const QRegularExpressionMatch fromHome = homeStart.match(part);
    if (fromHome.hasMatch())
        return isWritable(home() + part.mid(fromHome.capturedLength() - 1), environment);
    if (part.startsWith(u'/'))
        return isWritable(part, environment);
    if (part.contains(u'/'))
        return true;
    const QString program = QStandardPaths::findExecutable(
        part, environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    return program.isEmpty() ? isProgram : isWritable(program, environment);
}

bool commandRunsOnlyWhatWasRead(const QString& commandLine, const QProcessEnvironment& environment)
{
    // The pieces of a word that may name a file: a script's words, an option's value.
    static const QRegularExpression between(QStringLiteral("[\\s=:,;'\"`()<>|&]+"));
    const QStringList words = wordsOf(commandLine);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QStringList parts = words[i].split(between, Qt::SkipEmptyParts);
        if (std::any_of(parts.begin(), parts.end(),
                        [&](const QString& part) { return namesWritable(part, i == 0, environment); }))
            return false;
    }
    return !words.isEmpty();
}

// A launcher's bytes, read through where the walk led without following a link.
std::optional<QByteArray> readLauncher(const PathWalk& walk)
{
    FileDescriptor file(::openat(walk.folder(), QFile::encodeName(walk.rest().first()).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info { };
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > largestLauncher)
        return std::nullopt;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    if (::read(file.get(), bytes.data(), std::size_t(bytes.size())) != info.st_size)
        return std::nullopt;
    return bytes;
}

} // namespace

bool ApplicationLaunchCheck::runsOnlyWhatWasRead(const QString& desktopId, const QProcessEnvironment& environment)
{
    const QString fileName =
        desktopId.endsWith(QStringLiteral(".desktop")) ? desktopId : desktopId + QStringLiteral(".desktop");
    for (const QString& folder : applicationFolders(environment)) {
        const std::optional<QString> launcher = launcherIn(folder, fileName);
        if (!launcher)
            continue;
        const std::variant<PathWalk, int> walked = PathWalk::walk(*launcher);
        const auto* walk = std::get_if<PathWalk>(&walked);
        if (!walk || !walk->exists() || walk->rest().isEmpty()
            || NetPlaces::isWritable(walk->resolved(), environment, true))
            return false;
        const std::optional<QByteArray> bytes = readLauncher(*walk);
        const std::optional<QString> commandLine = bytes ? commandLineOf(*bytes) : std::nullopt;
        return commandLine && commandRunsOnlyWhatWasRead(*commandLine, environment);
    }
    return false;
}

} // namespace kolvi
