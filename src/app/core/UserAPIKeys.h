#pragma once

#include "app/core/Keychain.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kolvi {

// The user's own service keys in the keychain (service "io.kolvi.yorb.userapikeys").
inline const QString kUserAPIKeysService = QStringLiteral("io.kolvi.yorb.userapikeys");
inline const QString kAnthropicAccount = QStringLiteral("anthropic");
inline const QString kElevenLabsAccount = QStringLiteral("elevenlabs");

// The stored text unchanged; none when there is no item or its data isn't UTF-8 text; a failure
// when the keyring gave no answer (absent, locked, timed out), which says nothing about the item.
QCoro::Task<Result<std::optional<QString>>> lookUpUserAPIKey(QString account, Keychain& keychain = Keychain::system());
// The stored text unchanged, or none, also when the keyring gave no answer. Callers send a key
// only when it is not empty.
QCoro::Task<std::optional<QString>> readUserAPIKey(QString account, Keychain& keychain = Keychain::system());
// Trims the value; none or only white space clears the key. Never fails visibly.
QCoro::Task<void> saveUserAPIKey(QString account, std::optional<QString> value,
                                 Keychain& keychain = Keychain::system());

} // namespace kolvi
