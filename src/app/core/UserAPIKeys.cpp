#include "app/core/UserAPIKeys.h"

#include <QStringDecoder>

namespace kolvi {

QCoro::Task<std::optional<QString>> readUserAPIKey(QString account, Keychain& keychain)
{
    const Keychain::ReadResult item = co_await keychain.read(kUserAPIKeysService, account);
    if (item.status != Keychain::Status::ok)
        co_return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(item.data);
    if (decoder.hasError())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> saveUserAPIKey(QString account, std::optional<QString> value, Keychain& keychain)
{
    const QString trimmed = value ? value->trimmed() : QString();
    co_await keychain.remove(kUserAPIKeysService, account);
    if (!trimmed.isEmpty())
        co_await keychain.write(kUserAPIKeysService, account, trimmed.toUtf8());
}

} // namespace kolvi
