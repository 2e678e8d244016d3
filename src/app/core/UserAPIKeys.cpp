/*
 * Stores the user's service keys in the keychain as UTF-8 text, one item an account. The lookup
 * keeps a silent keyring apart from a missing item, while the plain read folds both into none.
 */
#include "app/core/UserAPIKeys.h"

#include <QStringDecoder>

namespace kolvi {

QCoro::Task<Result<std::optional<QString>>> lookUpUserAPIKey(QString account, Keychain& keychain)
{
    using Lookup = Result<std::optional<QString>>;
    const Keychain::ReadResult item = co_await keychain.read(kUserAPIKeysService, account);
    if (item.status == Keychain::Status::failed)
        co_return Lookup::failure(
            Error::plain(QStringLiteral("Keychain"), 0, QStringLiteral("The keyring gave no answer")));
    if (item.status == Keychain::Status::notFound)
        co_return Lookup::success(std::nullopt);
    // Stateless makes a sequence cut off at the end an error. Decoding happens when the result
    // becomes a QString, so hasError is asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(item.data);
    co_return Lookup::success(decoder.hasError() ? std::nullopt : std::optional<QString>(text));
}

QCoro::Task<std::optional<QString>> readUserAPIKey(QString account, Keychain& keychain)
{
    const Result<std::optional<QString>> lookup = co_await lookUpUserAPIKey(std::move(account), keychain);
    co_return lookup.isSuccess() ? lookup.value() : std::nullopt;
}

QCoro::Task<void> saveUserAPIKey(QString account, std::optional<QString> value, Keychain& keychain)
{
    // " abc " is stored as "abc"; "   " ends after the removal, which clears the key.
    const QString trimmed = value ? value->trimmed() : QString();
    co_await keychain.remove(kUserAPIKeysService, account);
    if (!trimmed.isEmpty())
        co_await keychain.write(kUserAPIKeysService, account, trimmed.toUtf8());
}

} // namespace kolvi
