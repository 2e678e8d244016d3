#include "tools/desktop/FileTools.h"

#include "platform/GraphemeText.h"
#include "tools/desktop/FileDescriptor.h"
#include "tools/desktop/PathWalk.h"
#include "tools/desktop/ProtectedFileCheck.h"
#include "tools/framework/Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <linux/magic.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <unistd.h>
#include <variant>
#include <vector>

namespace kolvi {

namespace {

QString systemErrorText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

QString tooLargeText(qint64 size)
{
    return QStringLiteral("The file is too large to read (%1 bytes; the limit is %2 bytes).")
        .arg(size)
        .arg(FileTools::readLimitBytes);
}

// Whether the open file is one of this program's own entries in /proc (its environment, memory,
// descriptors…), whichever path or link led there: they hold what the program keeps to itself.
bool isOwnProcessEntry(int fd)
{
    struct statfs system { };
    if (::fstatfs(fd, &system) != 0 || system.f_type != PROC_SUPER_MAGIC)
        return false;
    std::vector<char> target(4096);
    const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    if (length <= 0)
        return true; // a /proc entry that can't be placed
    const QString self = QString::number(::getpid());
    const QStringList parts = QFile::decodeName(QByteArray(target.data(), length)).split(u'/', Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), [&](const QString& part) {
        // Any thread of the program has its own entry beside the program's.
        return part == self
            || (!part.isEmpty() && part.front().isDigit()
                && QFileInfo::exists(QStringLiteral("/proc/%1/task/%2").arg(self, part)));
    });
}

// Why a path may not be read or written as the call stands, after the walk that opens it.
using Refusal = std::function<std::optional<QString>(const PathWalk&)>;

// The walk to a path the model gave, or the description of why it can't be followed, or of why
// the call may not go there.
std::variant<PathWalk, QString> walkTo(const QString& path, const Refusal& refusal)
{
    std::variant<PathWalk, int> walked = PathWalk::walk(FileTools::expandPath(path));
    if (const int* error = std::get_if<int>(&walked))
        return systemErrorText(*error);
    if (refusal) {
        if (const std::optional<QString> refused = refusal(std::get<PathWalk>(walked)))
            return *refused;
    }
    return std::move(std::get<PathWalk>(walked));
}

// The file's bytes, or the description of why they can't be had. Only regular files are read:
// opening does not wait for a writer (a FIFO), and a device is refused before any read.
std::variant<QByteArray, QString> readRegularFile(const PathWalk& walk)
{
    if (!walk.exists())
        return systemErrorText(ENOENT);
    if (walk.rest().isEmpty())
        return systemErrorText(EISDIR);
    FileDescriptor file(::openat(walk.folder(), QFile::encodeName(walk.rest().first()).constData(),
                                 O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    if (file.get() < 0)
        return systemErrorText(errno);
    if (isOwnProcessEntry(file.get()))
        return QStringLiteral("That is this program's own process information.");
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        return systemErrorText(errno);
    if (S_ISDIR(info.st_mode))
        return systemErrorText(EISDIR);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("Not a regular file.");
    if (info.st_size > FileTools::readLimitBytes)
        return tooLargeText(info.st_size);

    // The file may grow while it is read: never read past the limit.
    QByteArray bytes;
    std::vector<char> buffer(std::size_t{64} * 1024);
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemErrorText(errno);
        if (n == 0)
            return bytes;
        bytes.append(buffer.data(), n);
        if (bytes.size() > FileTools::readLimitBytes)
            return tooLargeText(bytes.size());
    }
}

// The folder the entry goes in, made where it is missing, each part opened without following a
// link, so no link made meanwhile leads the write elsewhere.
std::variant<FileDescriptor, QString> makeFolders(const PathWalk& walk)
{
    FileDescriptor folder(::fcntl(walk.folder(), F_DUPFD_CLOEXEC, 0));
    const QStringList& rest = walk.rest();
    for (qsizetype i = 0; folder.isOpen() && i + 1 < rest.size(); ++i) {
        const QByteArray name = QFile::encodeName(rest[i]);
        if (::mkdirat(folder.get(), name.constData(), 0777) != 0 && errno != EEXIST)
            return systemErrorText(errno);
        folder =
            FileDescriptor(::openat(folder.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!folder.isOpen())
        return systemErrorText(errno);
    return folder;
}

// Why the entry can't be written in place of what it is now: a device or a FIFO would be replaced
// by a regular file, a folder can't be. Its permissions otherwise, for the file that replaces it.
std::variant<mode_t, QString> replacedMode(int folder, const QByteArray& name)
{
    struct stat info { };
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? mode_t(0666) : std::variant<mode_t, QString>(systemErrorText(errno));
    if (S_ISDIR(info.st_mode))
        return systemErrorText(EISDIR);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("Not a regular file.");
    return mode_t(info.st_mode & 07777);
}

// Writes bytes to a new file beside the entry, then puts it in the entry's place.
std::optional<QString> replace(int folder, const QString& entry, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(entry);
    const std::variant<mode_t, QString> mode = replacedMode(folder, name);
    if (const auto* error = std::get_if<QString>(&mode))
        return *error;
    QByteArray temporary;
    FileDescriptor file;
    for (int attempt = 0; !file.isOpen() && attempt < 100; ++attempt) {
        temporary = '.' + name + ".kolvi-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file = FileDescriptor(::openat(folder, temporary.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, std::get<mode_t>(mode)));
        if (!file.isOpen() && errno != EEXIST)
            return systemErrorText(errno);
    }
    qsizetype written = 0;
    while (file.isOpen() && written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        written += n;
    }
    const int error = !file.isOpen() ? EEXIST : written < bytes.size() || ::fsync(file.get()) != 0 ? errno : 0;
    if (error == 0 && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0)
        return std::nullopt;
    const int failed = error != 0 ? error : errno;
    ::unlinkat(folder, temporary.constData(), 0);
    return systemErrorText(failed);
}

} // namespace

QString FileTools::homeOf(const QString& user)
{
    if (user.isEmpty())
        return QDir::homePath();
    std::vector<char> buffer(std::size_t{16} * 1024);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwnam_r(user.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QFile::decodeName(found->pw_dir);
}

QString FileTools::expandPath(const QString& path)
{
    QString expanded = path;
    if (path.startsWith(QLatin1Char('~'))) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
        const QString home = homeOf(user);
        // An unknown user leaves the path as written, as a shell would.
        if (!home.isEmpty())
            expanded = home + (slash < 0 ? QString() : path.mid(slash));
    }
    if (QDir::isRelativePath(expanded))
        expanded = QDir::homePath() + QLatin1Char('/') + expanded;
    return expanded;
}

AgentToolExecutionResult FileTools::readText(const QString& toolUseID, const QString& path, bool underNetRules)
{
    const auto failure = [&](const QString& description) {
        return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Could not read %1: %2").arg(path, description),
                                              true);
    };
    const std::variant<PathWalk, QString> walk =
        walkTo(path,
               underNetRules ? [&](const PathWalk& walked) { return ProtectedFileCheck::refusalToRead(path, walked); }
                             : Refusal());
    if (const auto* error = std::get_if<QString>(&walk))
        return failure(*error);
    const std::variant<QByteArray, QString> read = readRegularFile(std::get<PathWalk>(walk));
    if (const auto* error = std::get_if<QString>(&read))
        return failure(*error);
    const std::optional<QString> text = Utf8Text::decode(std::get<QByteArray>(read));
    if (!text)
        return failure(QStringLiteral("The file is not valid UTF-8 text."));

    const qsizetype total = GraphemeText::count(*text);
    if (total <= textLimit)
        return AgentToolExecutionResult::text(toolUseID, *text, false);
    return AgentToolExecutionResult::text(
        toolUseID,
        GraphemeText::left(*text, textLimit)
            + QStringLiteral("\n\n[file truncated — %1 chars total, showing first %2]").arg(total).arg(textLimit),
        false);
}

AgentToolExecutionResult FileTools::writeText(const QString& toolUseID, const QString& path, const QString& content,
                                              bool underNetRules)
{
    const auto failure = [&](const QString& description) {
        return AgentToolExecutionResult::text(toolUseID,
                                              QStringLiteral("Failed to write %1: %2").arg(path, description), true);
    };
    const std::variant<PathWalk, QString> walk =
        walkTo(path,
               underNetRules ? [&](const PathWalk& walked) { return ProtectedFileCheck::refusalToWrite(path, walked); }
                             : Refusal());
    if (const auto* error = std::get_if<QString>(&walk))
        return failure(*error);
    const PathWalk& walked = std::get<PathWalk>(walk);
    if (walked.rest().isEmpty())
        return failure(systemErrorText(EISDIR));
    const std::variant<FileDescriptor, QString> folder = makeFolders(walked);
    if (const auto* error = std::get_if<QString>(&folder))
        return failure(*error);
    if (const std::optional<QString> error =
            replace(std::get<FileDescriptor>(folder).get(), walked.rest().last(), content.toUtf8()))
        return failure(*error);
    return AgentToolExecutionResult::text(toolUseID,
                                          QStringLiteral("File written: ") + path
                                              + QStringLiteral(" (%1 characters)").arg(GraphemeText::count(content)),
                                          false);
}

} // namespace kolvi
