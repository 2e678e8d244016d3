/*
 * Turns a folder of request files into parsed requests, and a request into one line of shell text.
 * Taking a folder lists it, reads and parses its entries through one descriptor of it, and then
 * removes it. An entry that can't be read or parsed is counted and doesn't stop the rest.
 */
#include "tools/desktop/shell/net/handover/HandOverRequest.h"

#include "tools/desktop/posix/FileDescriptor.h"
#include "tools/desktop/posix/FolderRemoval.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace kolvi {

namespace {

// An inner single quote closes the quotes, stands escaped and opens them again: it's becomes
// 'it'\''s'. An empty word fails the pattern and becomes '', so it still counts as a word.
QString quoted(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString inQuotes = word;
    inQuotes.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inQuotes + QLatin1Char('\'');
}

// A request's bytes: a regular file of this folder, read without following a link.
std::optional<QByteArray> readRequest(int folder, const QString& name)
{
    // O_NONBLOCK keeps a FIFO without a writer from holding up the open; fstat then judges the
    // very file that is read.
    FileDescriptor file(::openat(folder, QFile::encodeName(name).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info { };
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > HandOverRequest::largestRequest)
        return std::nullopt;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    const ssize_t read = ::read(file.get(), bytes.data(), std::size_t(bytes.size()));
    // A file that shrank since fstat gives fewer bytes and is refused whole.
    if (read != info.st_size)
        return std::nullopt;
    return bytes;
}

// A request in the stand-ins' form: the program, the folder and the arguments, each ending with a
// zero byte.
std::optional<HandOverRequest> parsed(const QByteArray& bytes)
{
    // A program, a folder and one argument, each with its zero byte, split into four pieces, the
    // last empty; without arguments there are three, the fewest accepted.
    QList<QByteArray> words = bytes.split('\0');
    // The last piece is what follows the last zero byte.
    if (words.size() < 3 || !words.last().isEmpty())
        return std::nullopt;
    words.removeLast();
    HandOverRequest request{QString::fromUtf8(words[0]), QString::fromUtf8(words[1]), {}};
    for (qsizetype i = 2; i < words.size(); ++i)
        request.arguments << QString::fromUtf8(words[i]);
    return request;
}

} // namespace

QString HandOverRequest::commandLine() const
{
    QStringList words{quoted(program)};
    for (const QString& argument : arguments)
        words << quoted(argument);
    return words.join(QLatin1Char(' '));
}

HandOverRequest::Taken HandOverRequest::take(const QString& folder)
{
    // Oldest first, so past the limit the newest are left out.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    FileDescriptor opened(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Taken taken;
    for (const QFileInfo& entry : entries) {
        // Unreadable entries don't use up the limit.
        if (taken.requests.size() == mostRequests) {
            ++taken.beyond;
            continue;
        }
        const std::optional<QByteArray> bytes =
            opened.isOpen() ? readRequest(opened.get(), entry.fileName()) : std::nullopt;
        const std::optional<HandOverRequest> request = bytes ? parsed(*bytes) : std::nullopt;
        if (request)
            taken.requests << *request;
        else
            ++taken.unreadable;
    }
    FolderRemoval::remove(folder);
    return taken;
}

} // namespace kolvi
