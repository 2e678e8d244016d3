#pragma once

#include "app/core/Keychain.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kolvi {

// The user's own service keys in the keychain (service "io.kolvi.yorb.userapikeys").
inline const QString kUserAPIKeysService = QStringLiteral("io.kolvi.yorb.userapikeys");
inline const QString kAnthropicAccount = QStringLiteral("anthropic");
inline const QString kElevenLabsAccount = QStringLiteral("elevenlabs");

// The stored text unchanged, or none. Callers send a key only when it is not empty.
QCoro::Task<std::optional<QString>> readUserAPIKey(QString account, Keychain& keychain = Keychain::system());
// Trims the value; none or only white space clears the key. Never fails visibly.
QCoro::Task<void> saveUserAPIKey(QString account, std::optional<QString> value,
                                 Keychain& keychain = Keychain::system());

} // namespace kolvi
