/*
 * Holds values by key in memory, in the keychain behind that, and in private files for what the
 * keychain refuses. Storing and removing first raise a generation counter and drop the held copy,
 * then suspend on the keychain. Retrieving answers from memory, or else reads the keychain and
 * then the file, and holds what it found only if the counter stood still meanwhile. Writing,
 * reading and removing derive the file's path from the key the same way, so they meet at the same
 * file.
 */
#include "core/YorbAuthLocalStorage.h"

#include "core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/Console.h"
#include "platform/RecordFile.h"

#include <QDir>
#include <QFile>

namespace kolvi {

// The target constructor has already set m_log to give null, and a delegating constructor can't
// initialize members itself, so the body replaces it.
YorbAuthLocalStorage::YorbAuthLocalStorage(QString service)
    : YorbAuthLocalStorage(std::move(service), Keychain::system(), AppPaths::dataDir() + QStringLiteral("/Auth"))
{
    // The program's log, opened only once a fallback is reported.
    m_log = [] { return &YorbDebugLog::shared(); };
}

YorbAuthLocalStorage::YorbAuthLocalStorage(QString service, Keychain& keychain, QString fallbackFolder,
                                           YorbDebugLog* log)
    : m_service(std::move(service))
    , m_keychain(keychain)
    , m_fallbackFolder(std::move(fallbackFolder))
    , m_log([log] { return log; })
{
}

// Walks whole code points, so a surrogate pair is classified and encoded as one character. "a.b/c"
// becomes "a%2Eb%2Fc", and a symbol outside ASCII gives one %XX for each of its UTF-8 bytes.
QString YorbAuthLocalStorage::encodedFileName(const QString& key)
{
    QString name;
    for (const char32_t codePoint : key.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        const auto category = QChar::category(codePoint);
        const bool alphanumeric = QChar::isLetterOrNumber(codePoint) || category == QChar::Mark_NonSpacing
            || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
        if (alphanumeric) {
            name += character;
            continue;
        }
        for (const char byte : character.toUtf8())
            name += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return name;
}

QString YorbAuthLocalStorage::fallbackFilePath(const QString& key) const
{
    return m_fallbackFolder + QLatin1Char('/') + encodedFileName(key);
}

QCoro::Task<std::optional<Error>> YorbAuthLocalStorage::store(QString key, QByteArray value)
{
    // Raised before the first suspension, so a read already under way can't put the old value back
    // in memory.
    ++m_generation;
    m_held.remove(key);
    // readStored asks the keychain first: an old item left there after a refused write would hide
    // the newer value in the file.
    co_await m_keychain.remove(m_service, key);
    if (co_await m_keychain.write(m_service, key, value) == Keychain::Status::ok) {
        // A file from an earlier fallback would otherwise outlive the value that replaces it.
        QFile::remove(fallbackFilePath(key));
        m_held.insert(key, value);
        co_return std::nullopt;
    }
    const QString path = fallbackFilePath(key);
    if (!RecordFile::writePrivate(path, value)) {
        // Said to the person signing in: the file's encoded name would tell them nothing.
        co_return authError(QStringLiteral("Kolvi couldn't save your sign-in: the desktop's keyring didn't take it, "
                                           "and it couldn't be written in the folder %1 either. Unlock the keyring "
                                           "(or start one), or let Kolvi write in that folder, then sign in again.")
                                .arg(QDir::cleanPath(m_fallbackFolder)));
    }
    const QString line = QStringLiteral("The keyring couldn't store \"%1\"; it is kept in the file %2 instead, "
                                        "readable only by you.")
                             .arg(key, path);
    Console::print(QStringLiteral("⚠️ Kolvi: ") + line);
    if (YorbDebugLog* const log = m_log())
        log->log(YorbDebugLog::Category::error, line);
    m_held.insert(key, value);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> YorbAuthLocalStorage::retrieve(QString key)
{
    if (const auto held = m_held.constFind(key); held != m_held.cend())
        co_return *held;
    // If the counter is 4 here and a removal makes it 5 during the read, the caller still gets the
    // value but it isn't held.
    const quint64 generation = m_generation;
    std::optional<QByteArray> value = co_await readStored(key);
    if (value && generation == m_generation)
        m_held.insert(key, *value);
    co_return value;
}

QCoro::Task<std::optional<QByteArray>> YorbAuthLocalStorage::readStored(QString key)
{
    const Keychain::ReadResult item = co_await m_keychain.read(m_service, key);
    if (item.status == Keychain::Status::ok)
        co_return item.data;
    // Any status but ok leads here, a missing item as well as a failed read.
    QFile file(fallbackFilePath(key));
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

QCoro::Task<void> YorbAuthLocalStorage::remove(QString key)
{
    ++m_generation;
    m_held.remove(key);
    co_await m_keychain.remove(m_service, key);
    QFile::remove(fallbackFilePath(key));
}

} // namespace kolvi
