#pragma once

#include "app/core/AuthLocalStorage.h"
#include "app/core/Keychain.h"

namespace kolvi {

// The backend session in the keychain under `service`, one item a key. Only when the keychain
// refuses an item does the value go to a private file (0600 in a 0700 folder) of its own, so a
// value lives in exactly one place after a successful store.
class YorbAuthLocalStorage final : public AuthLocalStorage {
public:
    static inline const QString sharedService = QStringLiteral("com.kolvi.yorb.auth");

    // Keys the program's keychain, falling back to "Auth" in the data folder.
    explicit YorbAuthLocalStorage(QString service);
    YorbAuthLocalStorage(QString service, Keychain& keychain, QString fallbackFolder);

    const QString& service() const { return m_service; }

    QCoro::Task<std::optional<AuthError>> store(QString key, QByteArray value) override;
    QCoro::Task<std::optional<QByteArray>> retrieve(QString key) override;
    QCoro::Task<void> remove(QString key) override;

    // The fallback file of key: every character but letters and digits percent-encoded, so a key
    // can never leave the folder.
    QString fallbackFilePath(const QString& key) const;
    static QString encodedFileName(const QString& key);

private:
    QString m_service;
    Keychain& m_keychain;
    QString m_fallbackFolder;
};

} // namespace kolvi
