#include "platform/RecordFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace kolvi {

namespace {
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A write goes to "<name>.writing-XXXXXX" beside the record and is renamed over it when complete,
// so a name of our own marks what a crashed write left behind.
QString temporaryPrefix(const QFileInfo& record)
{
    return record.fileName() + QStringLiteral(".writing-");
}

// Temporaries of earlier writes of this record that never finished (the program ended mid-write);
// they may hold a copy of what was being written.
void removeStaleTemporaries(const QFileInfo& record)
{
    QDir folder = record.absoluteDir();
    const QStringList stale =
        folder.entryList({temporaryPrefix(record) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        folder.remove(name);
}
} // namespace

bool RecordFile::ensurePrivateFolder(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    return QFile::setPermissions(dir, kPrivateFolder);
}

bool RecordFile::writePrivate(const QString& path, const QByteArray& bytes)
{
    const QFileInfo record(path);
    if (!ensurePrivateFolder(record.absolutePath()))
        return false;
    removeStaleTemporaries(record);
    QTemporaryFile file(record.absolutePath() + QLatin1Char('/') + temporaryPrefix(record) + QStringLiteral("XXXXXX"));
    if (!file.open())
        return false;
    file.setPermissions(kPrivateFile);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    ::fsync(file.handle());
    // rename(2) replaces the record in one step; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

namespace {
// A name beside path that nothing holds yet: "<name>.<what>-<time>". Two within one millisecond
// must not share a name: the second gets a number. Empty when every candidate is taken.
QString freeNameBeside(const QString& path, const QString& what)
{
    const QString stamped = path + QLatin1Char('.') + what + QLatin1Char('-')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        QString aside = attempt == 1 ? stamped : stamped + QLatin1Char('-') + QString::number(attempt);
        if (!QFileInfo::exists(aside))
            return aside;
    }
    return {};
}
} // namespace

QString RecordFile::moveAside(const QString& path)
{
    const QString aside = freeNameBeside(path, QStringLiteral("corrupt"));
    return !aside.isEmpty() && QFile::rename(path, aside) ? aside : QString();
}

QString RecordFile::copyAside(const QString& path, const QString& what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    const QString aside = freeNameBeside(path, what);
    return !aside.isEmpty() && writePrivate(aside, bytes) ? aside : QString();
}

RecordFile::JsonRead RecordFile::readJson(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::Corrupt, {}, moveAside(path)};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError)
        return {Status::Corrupt, {}, moveAside(path)};
    return {Status::Ok, document, {}};
}

bool RecordFile::writeJson(const QString& path, const QJsonDocument& document)
{
    return writePrivate(path, document.toJson(QJsonDocument::Compact));
}

} // namespace kolvi
