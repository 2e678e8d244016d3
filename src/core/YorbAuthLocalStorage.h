#pragma once

#include "core/AuthLocalStorage.h"
#include "core/Keychain.h"

#include <QHash>

#include <functional>

class QString;

namespace kolvi {

class YorbDebugLog;

// The backend session in the keychain under `service`, one item a key. Only when the keychain
// refuses an item does the value go to a private file (0600 in a 0700 folder) of its own, so a
// value lives in exactly one place after a successful store. Falling back is said on the console
// and in the diagnostic log, naming the file and never the value. A value once read or stored is held
// in memory, so that a turn doesn't wait on the keyring for the session each time.
class YorbAuthLocalStorage final : public AuthLocalStorage {
public:
    static inline const QString sharedService = QStringLiteral("com.kolvi.yorb.auth");

    // Keys the program's keychain, falling back to "Auth" in the data folder, reported in the program's log.
    explicit YorbAuthLocalStorage(QString service);
    // log: where a fallback is reported; not reported when null.
    YorbAuthLocalStorage(QString service, Keychain& keychain, QString fallbackFolder, YorbDebugLog* log = nullptr);

    const QString& service() const { return m_service; }

    QCoro::Task<std::optional<Error>> store(QString key, QByteArray value) override;
    QCoro::Task<std::optional<QByteArray>> retrieve(QString key) override;
    QCoro::Task<void> remove(QString key) override;

    // The fallback file of key: every character but letters and digits percent-encoded, so a key
    // can never leave the folder.
    QString fallbackFilePath(const QString& key) const;
    static QString encodedFileName(const QString& key);

private:
    QCoro::Task<std::optional<QByteArray>> readStored(QString key);

    QString m_service;
    Keychain& m_keychain;
    QString m_fallbackFolder;
    std::function<YorbDebugLog*()> m_log;
    QHash<QString, QByteArray> m_held;
    // Counts stores and removals: a read that overlapped one doesn't hold what it read.
    quint64 m_generation = 0;
};

} // namespace kolvi
