/*
 * Turns the files a command left in a folder into requests, and a request into one line of shell
 * text. take() lists the folder, reads files through a descriptor of it, splits their bytes into
 * words and then deletes the folder, so requests can be taken only once. A file that fails a check
 * is dropped silently.
 */
#include "tools/desktop/HandOverRequest.h"

#include "tools/desktop/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace kolvi {

namespace {

constexpr qsizetype mostRequests = 32;
constexpr qint64 largestRequest = 64 * 1024;

QString quoted(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString inQuotes = word;
    // A single quote can't stand inside single quotes, so it closes them, adds an escaped one and
    // reopens them: it's becomes 'it'\''s'. An empty word fails the pattern's + and comes out as
    // '', still an argument.
    inQuotes.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inQuotes + QLatin1Char('\'');
}

// A request's bytes: a regular file of this folder, read without following a link.
QByteArray readRequest(int folder, const QString& name)
{
    FileDescriptor file(::openat(folder, QFile::encodeName(name).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info { };
    // Checked on the open descriptor, so the answers hold for the very file that is read. The
    // empty result of a failure splits into one piece, which take() skips.
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > largestRequest)
        return {};
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    const ssize_t read = ::read(file.get(), bytes.data(), std::size_t(bytes.size()));
    return read == info.st_size ? bytes : QByteArray();
}

} // namespace

QString HandOverRequest::commandLine() const
{
    QStringList words{quoted(program)};
    for (const QString& argument : arguments)
        words << quoted(argument);
    return words.join(QLatin1Char(' '));
}

QList<HandOverRequest> HandOverRequest::take(const QString& folder)
{
    QDir requests(folder);
    QFileInfoList files =
        requests.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
    FileDescriptor opened(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    QList<HandOverRequest> taken;
    for (const QFileInfo& file : std::as_const(files)) {
        // Only accepted requests count towards the limit.
        if (taken.size() == mostRequests || !opened.isOpen())
            break;
        QList<QByteArray> words = readRequest(opened.get(), file.fileName()).split('\0');
        // Every word ends with a zero byte: the last piece is what follows the last one.
        if (words.size() < 3 || !words.last().isEmpty())
            continue;
        // The words xdg-open, /tmp and a.txt give four pieces; without the empty last one, the
        // arguments start at index 2.
        words.removeLast();
        HandOverRequest request{QString::fromUtf8(words[0]), QString::fromUtf8(words[1]), {}};
        for (qsizetype i = 2; i < words.size(); ++i)
            request.arguments << QString::fromUtf8(words[i]);
        taken << request;
    }
    // Requests past the limit go too.
    requests.removeRecursively();
    return taken;
}

} // namespace kolvi
