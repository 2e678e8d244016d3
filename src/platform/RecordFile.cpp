#include "platform/RecordFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kolvi {

namespace {
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
} // namespace

bool RecordFile::ensurePrivateFolder(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    return QFile::setPermissions(dir, kPrivateFolder);
}

bool RecordFile::writePrivate(const QString& path, const QByteArray& bytes)
{
    if (!ensurePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(kPrivateFile);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString RecordFile::moveAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    return QFile::rename(path, aside) ? aside : QString();
}

RecordFile::JsonRead RecordFile::readJson(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(path);
        return {Status::Corrupt, {}};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError) {
        moveAside(path);
        return {Status::Corrupt, {}};
    }
    return {Status::Ok, document};
}

bool RecordFile::writeJson(const QString& path, const QJsonDocument& document)
{
    return writePrivate(path, document.toJson(QJsonDocument::Compact));
}

} // namespace kolvi
