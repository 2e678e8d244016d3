/*
 * Looks up, caches and replaces the user's service keys in the keyring. lookUp() fills m_held,
 * read() answers from it, and save() empties the entry and advances m_generation so that
 * overlapping lookups don't refill it with an old key.
 */
#include "core/UserAPIKeys.h"

#include <QStringDecoder>

namespace kolvi {

UserAPIKeys::UserAPIKeys(Keychain& keychain) : m_keychain(keychain)
{
}

UserAPIKeys& UserAPIKeys::shared()
{
    static UserAPIKeys keys(Keychain::system());
    return keys;
}

QCoro::Task<Result<std::optional<QString>>> UserAPIKeys::lookUp(QString account)
{
    using Lookup = Result<std::optional<QString>>;
    const quint64 generation = m_generation;
    const Keychain::ReadResult item = co_await m_keychain.read(kUserAPIKeysService, account);
    if (item.status == Keychain::Status::failed)
        co_return Lookup::failure(
            Error::plain(QStringLiteral("Keychain"), 0, QStringLiteral("The keyring gave no answer")));
    std::optional<QString> text;
    if (item.status == Keychain::Status::ok) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(item.data);
        if (!decoder.hasError())
            text = decoded;
    }
    // A lookup begun at generation 4 that overlaps a whole save finds 6 and isn't held. An absent
    // key is held as none; a failed lookup returned earlier, so the next read asks again.
    if (generation == m_generation)
        m_held.insert(account, text);
    co_return Lookup::success(text);
}

QCoro::Task<std::optional<QString>> UserAPIKeys::read(QString account)
{
    if (const auto held = m_held.constFind(account); held != m_held.cend())
        co_return *held;
    const Result<std::optional<QString>> lookup = co_await lookUp(std::move(account));
    co_return lookup.isSuccess() ? lookup.value() : std::nullopt;
}

QCoro::Task<void> UserAPIKeys::save(QString account, std::optional<QString> value)
{
    ++m_generation;
    m_held.remove(account);
    const QString trimmed = value ? value->trimmed() : QString();
    // Removing first serves clearing and replacing alike: if the write then fails, the old key
    // doesn't linger.
    co_await m_keychain.remove(kUserAPIKeysService, account);
    if (!trimmed.isEmpty())
        co_await m_keychain.write(kUserAPIKeysService, account, trimmed.toUtf8());
    // A read that started during the keyring calls above may have held the old key.
    ++m_generation;
    m_held.remove(account);
}

} // namespace kolvi
