#include "tools/desktop/FileTools.h"

#include "platform/GraphemeText.h"
#include "tools/framework/Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstddef>
#include <fcntl.h>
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

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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

// The file's bytes, or the description of why they can't be had. Only regular files are read:
// opening does not wait for a writer (a FIFO), and a device is refused before any read.
std::variant<QByteArray, QString> readRegularFile(const QString& path)
{
    FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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

// Why the target can't be written in place of what it is now: a device or a FIFO would be replaced
// by a regular file, a folder can't be. Nothing when it is missing or a regular file (through any
// links).
std::optional<QString> unwritableTarget(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return systemErrorText(EISDIR);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("Not a regular file.");
    return std::nullopt;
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

AgentToolExecutionResult FileTools::readText(const QString& toolUseID, const QString& path)
{
    const auto failure = [&](const QString& description) {
        return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Could not read %1: %2").arg(path, description),
                                              true);
    };
    const std::variant<QByteArray, QString> read = readRegularFile(expandPath(path));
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

AgentToolExecutionResult FileTools::writeText(const QString& toolUseID, const QString& path, const QString& content)
{
    const QString target = expandPath(path);
    const auto failure = [&](const QString& description) {
        return AgentToolExecutionResult::text(toolUseID,
                                              QStringLiteral("Failed to write %1: %2").arg(path, description), true);
    };
    if (const std::optional<QString> refusal = unwritableTarget(target))
        return failure(*refusal);
    // A folder that can't be made shows up as the failure of the write below.
    QDir().mkpath(QFileInfo(target).path());

    QSaveFile file(target);
    const QByteArray bytes = content.toUtf8();
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written)
        return failure(file.errorString());
    return AgentToolExecutionResult::text(toolUseID,
                                          QStringLiteral("File written: ") + path
                                              + QStringLiteral(" (%1 characters)").arg(GraphemeText::count(content)),
                                          false);
}

} // namespace kolvi
