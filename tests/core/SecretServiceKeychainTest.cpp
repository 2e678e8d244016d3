#include "core/SecretServiceKeychain.h"
#include "core/UserAPIKeys.h"
#include "core/YorbAuthLocalStorage.h"
#include "support/FinishTask.h"
#include "support/TestDesktop.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using test::finish;

// Each test works on accounts of its own, so runs never see each other's items.
QString uniqueAccount(const char* name)
{
    return QString::fromLatin1(name) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
}

TEST(SecretServiceKeychain, ItemsRoundTripThroughTheKeyring)
{
    KOLVI_REQUIRE(Keyring);
    SecretServiceKeychain keychain(Clock::system());
    const QString service = YorbAuthLocalStorage::sharedService;
    const QString account = uniqueAccount("round-trip");
    const QByteArray binary("\x00\xff{\"access_token\":\"t\"}\n", 23);

    EXPECT_EQ(finish(keychain.read(service, account)).status, Keychain::Status::notFound);
    EXPECT_EQ(finish(keychain.write(service, account, "first")), Keychain::Status::ok);
    EXPECT_EQ(finish(keychain.write(service, account, binary)), Keychain::Status::ok);
    const Keychain::ReadResult read = finish(keychain.read(service, account));
    EXPECT_EQ(read.status, Keychain::Status::ok);
    EXPECT_EQ(read.data, binary);
    // Same account under another service is another item.
    EXPECT_EQ(finish(keychain.read(kUserAPIKeysService, account)).status, Keychain::Status::notFound);

    EXPECT_EQ(finish(keychain.remove(service, account)), Keychain::Status::ok);
    EXPECT_EQ(finish(keychain.read(service, account)).status, Keychain::Status::notFound);
}

TEST(SecretServiceKeychain, SessionStorageKeepsNoFileWhenTheKeyringAccepts)
{
    KOLVI_REQUIRE(Keyring);
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Auth");
    SecretServiceKeychain keychain(Clock::system());
    YorbAuthLocalStorage storage{YorbAuthLocalStorage::sharedService, keychain, folder};
    const QString key = uniqueAccount("session");

    EXPECT_FALSE(finish(storage.store(key, "session bytes")).has_value());
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(finish(storage.retrieve(key)), QByteArray("session bytes"));
    finish([&]() -> QCoro::Task<bool> {
        co_await storage.remove(key);
        co_return true;
    }());
    EXPECT_FALSE(finish(storage.retrieve(key)).has_value());
}

TEST(SecretServiceKeychain, UserKeysAreSavedTrimmedAndCleared)
{
    KOLVI_REQUIRE(Keyring);
    SecretServiceKeychain keychain(Clock::system());
    UserAPIKeys keys(keychain);
    for (const QString& account : {kAnthropicAccount, kElevenLabsAccount})
        QCoro::waitFor(keys.save(account, std::nullopt));
    EXPECT_FALSE(finish(keys.read(kAnthropicAccount)).has_value());

    QCoro::waitFor(keys.save(kAnthropicAccount, QStringLiteral("  sk-ant-123\n")));
    EXPECT_EQ(finish(keys.read(kAnthropicAccount)), QStringLiteral("sk-ant-123"));
    EXPECT_FALSE(finish(keys.read(kElevenLabsAccount)).has_value());

    QCoro::waitFor(keys.save(kAnthropicAccount, QStringLiteral(" \n ")));
    EXPECT_FALSE(finish(keys.read(kAnthropicAccount)).has_value());
}

} // namespace
