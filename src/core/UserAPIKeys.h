#pragma once

#include "core/Keychain.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace kolvi {

// The user's own service keys in the keychain (service "io.kolvi.yorb.userapikeys").
inline const QString kUserAPIKeysService = QStringLiteral("io.kolvi.yorb.userapikeys");
inline const QString kAnthropicAccount = QStringLiteral("anthropic");
inline const QString kElevenLabsAccount = QStringLiteral("elevenlabs");

// The keyring stays the store; a key once read is held in memory so that a request doesn't wait
// on the keyring each time. Saving through here drops the held copy, so the next read asks again.
class UserAPIKeys {
public:
    explicit UserAPIKeys(Keychain& keychain);

    // The keys in the desktop's keyring, one copy for the whole program.
    static UserAPIKeys& shared();

    // The stored text unchanged; none when there is no item or its data isn't UTF-8 text; a failure
    // when the keyring gave no answer (absent, locked, timed out), which says nothing about the item.
    // Always asks the keyring, so a read-back after a save sees what the keyring really holds.
    QCoro::Task<Result<std::optional<QString>>> lookUp(QString account);
    // The held copy once the keyring has answered, else the keyring's answer; none also when the
    // keyring gave no answer. Callers send a key only when it is not empty.
    QCoro::Task<std::optional<QString>> read(QString account);
    // Trims the value; none or only white space clears the key. Never fails visibly.
    QCoro::Task<void> save(QString account, std::optional<QString> value);

private:
    Keychain& m_keychain;
    QHash<QString, std::optional<QString>> m_held;
    // Counts saves: an answer that overlapped one is not held.
    quint64 m_generation = 0;
};

} // namespace kolvi
