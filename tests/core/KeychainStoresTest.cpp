#include "core/SecretServiceKeychain.h"
#include "core/UserAPIKeys.h"
#include "core/YorbAuthLocalStorage.h"
#include "core/YorbDebugLog.h"
#include "platform/RecordFile.h"
#include "support/FileMode.h"
#include "support/FinishTask.h"
#include "support/MemoryKeychain.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

const QString service = YorbAuthLocalStorage::sharedService;

using test::finish;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SessionStorageFixture : ::testing::Test {
    QTemporaryDir root;
    QString folder = root.path() + QStringLiteral("/Yorb/Auth");
    test::MemoryKeychain keychain;
    YorbDebugLog log{root.path() + QStringLiteral("/logs"), Clock::system()};
    YorbAuthLocalStorage storage{service, keychain, folder, &log};
};

TEST_F(SessionStorageFixture, AcceptedValueLivesInTheKeychainOnly)
{
    const QString key = QStringLiteral("yorb-auth-session");
    ASSERT_TRUE(RecordFile::writePrivate(storage.fallbackFilePath(key), "from an earlier fallback"));

    const QByteArray value("\x00\x01session\xff", 10);
    EXPECT_FALSE(finish(storage.store(key, value)).has_value());
    EXPECT_EQ(keychain.items.value({service, key}), value);
    EXPECT_FALSE(QFile::exists(storage.fallbackFilePath(key)));
    EXPECT_EQ(finish(storage.retrieve(key)), value);
}

TEST_F(SessionStorageFixture, RefusedValueGoesToAPrivateFileNamedAfterTheKey)
{
    const QString key = QStringLiteral("yorb-auth-session");
    keychain.items.insert({service, key}, "stale");
    keychain.refusesWrites = true;

    testing::internal::CaptureStdout();
    EXPECT_FALSE(finish(storage.store(key, "fresh-secret")).has_value());
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    const QString path = folder + QStringLiteral("/yorb%2Dauth%2Dsession");
    // Said on the console and in the log, with the file and never the value.
    log.flush();
    const QString logged = QString::fromUtf8(fileBytes(log.filePath()));
    for (const QString& text : {console, logged}) {
        EXPECT_TRUE(text.contains(
            QStringLiteral("The keyring couldn't store \"yorb-auth-session\"; it is kept in the file ") + path))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("fresh-secret")));
    }
    EXPECT_TRUE(console.startsWith(QStringLiteral("⚠️ Kolvi: ")));
    EXPECT_EQ(storage.fallbackFilePath(key), path);
    EXPECT_EQ(fileBytes(path), "fresh-secret");
    EXPECT_EQ(test::fileMode(path), 0600);
    EXPECT_EQ(test::fileMode(folder), 0700);
    EXPECT_FALSE(keychain.items.contains({service, key})); // the old item stays deleted
    EXPECT_EQ(finish(storage.retrieve(key)), QByteArray("fresh-secret"));

    finish([&]() -> QCoro::Task<bool> {
        co_await storage.remove(key);
        co_return true;
    }());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(finish(storage.retrieve(key)).has_value());
}

TEST_F(SessionStorageFixture, AbsentKeyIsNoneAndRemovingItIsHarmless)
{
    const QString key = QStringLiteral("never-stored");
    EXPECT_FALSE(finish(storage.retrieve(key)).has_value());
    finish([&]() -> QCoro::Task<bool> {
        co_await storage.remove(key);
        co_return true;
    }());
    EXPECT_FALSE(QDir(folder).exists()); // the folder is made only for a fallback file
}

TEST_F(SessionStorageFixture, AValueIsReadFromTheKeyringOnceAndAReadOverlappingARemovalHoldsNothing)
{
    const QString key = QStringLiteral("yorb-auth-session");
    keychain.items.insert({service, key}, "first");
    EXPECT_EQ(finish(storage.retrieve(key)), QByteArray("first"));
    EXPECT_EQ(finish(storage.retrieve(key)), QByteArray("first"));
    EXPECT_EQ(keychain.reads, 1);

    EXPECT_FALSE(finish(storage.store(key, "second")).has_value());
    EXPECT_EQ(finish(storage.retrieve(key)), QByteArray("second"));
    EXPECT_EQ(keychain.reads, 1);

    // A sign-out lands while a fresh storage object still waits for the keyring to answer.
    YorbAuthLocalStorage fresh{service, keychain, folder, &log};
    test::MemoryKeychain::Gate gate;
    keychain.readGate = &gate;
    std::optional<QByteArray> overlapped;
    const auto read = [&]() -> QCoro::Task<void> { overlapped = co_await fresh.retrieve(key); };
    QCoro::Task<void> reading = read();
    keychain.readGate = nullptr;
    finish([&]() -> QCoro::Task<bool> {
        co_await fresh.remove(key);
        co_return true;
    }());
    gate.open();
    ASSERT_TRUE(reading.isReady());
    EXPECT_EQ(overlapped, QByteArray("second")); // what the keyring had when asked
    EXPECT_FALSE(finish(fresh.retrieve(key)).has_value()); // and not held past the removal
}

// Neither the keyring nor the file takes the session: the failure, which the sign-in form shows,
// says in plain words what couldn't be kept, in which folder, and what the user can do.
TEST_F(SessionStorageFixture, FailsOnlyWhenTheFallbackCannotBeWrittenSayingWhereAndWhatToDo)
{
    keychain.refusesWrites = true;
    const QString key = QStringLiteral("yorb-auth-session");
    const QString blocked = root.path() + QStringLiteral("/file");
    ASSERT_TRUE(RecordFile::writePrivate(blocked, "not a folder"));
    ASSERT_TRUE(QDir().mkpath(storage.fallbackFilePath(key)));
    // A file where the folder would go, and a folder where the file would.
    for (const QString& where : {blocked + QStringLiteral("/Auth"), folder}) {
        SCOPED_TRACE(where.toStdString());
        YorbAuthLocalStorage unwritable{service, keychain, where, &log};
        const std::optional<Error> error = finish(unwritable.store(key, "v"));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->description,
                  QStringLiteral("Kolvi couldn't save your sign-in: the desktop's keyring didn't take it, and it "
                                 "couldn't be written in the folder ")
                      + where
                      + QStringLiteral(" either. Unlock the keyring (or start one), or let Kolvi write in that "
                                       "folder, then sign in again."));
    }
}

TEST(SessionStorageFileName, EncodesEverythingButLettersAndDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"session", "session"},
        {"a-b.c_d", "a%2Db%2Ec%5Fd"},
        {"../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
        {"key with space", "key%20with%20space"},
        {"über", "über"},
        {"a~€", "a%7E%E2%82%AC"},
    };
    for (const auto& [key, name] : cases)
        EXPECT_EQ(YorbAuthLocalStorage::encodedFileName(QString::fromUtf8(key)), QString::fromUtf8(name)) << key;
}

TEST(UserAPIKeys, SaveTrimsAndEmptyValuesClear)
{
    test::MemoryKeychain keychain;
    UserAPIKeys keys(keychain);
    const auto stored = [&](const QString& account) { return keychain.items.value({kUserAPIKeysService, account}); };
    struct Case {
        const char* name;
        std::optional<QString> value;
        std::optional<QByteArray> expected; // none: no item
    };
    const Case cases[] = {
        {"plain", QStringLiteral("sk-123"), QByteArray("sk-123")},
        {"surrounded", QStringLiteral("  \n\tsk-456 \r\n"), QByteArray("sk-456")},
        {"only white space", QStringLiteral(" \n\t "), std::nullopt},
        {"none", std::nullopt, std::nullopt},
        {"replaces", QStringLiteral("sk-ünï"), QByteArray("sk-ünï")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "old");
        QCoro::waitFor(keys.save(kAnthropicAccount, c.value));
        if (c.expected)
            EXPECT_EQ(stored(kAnthropicAccount), *c.expected);
        else
            EXPECT_FALSE(keychain.items.contains({kUserAPIKeysService, kAnthropicAccount}));
        EXPECT_EQ(finish(keys.read(kAnthropicAccount)),
                  c.expected ? std::optional<QString>(QString::fromUtf8(*c.expected)) : std::nullopt);
    }
    EXPECT_FALSE(keychain.items.contains({kUserAPIKeysService, kElevenLabsAccount}));
}

TEST(UserAPIKeys, ReadReturnsStoredTextUnchangedOrNone)
{
    test::MemoryKeychain keychain;
    keychain.items.insert({kUserAPIKeysService, kElevenLabsAccount}, " spaced \n");
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "\xff\xfe");
    EXPECT_EQ(finish(UserAPIKeys(keychain).read(kElevenLabsAccount)), QStringLiteral(" spaced \n"));
    EXPECT_FALSE(finish(UserAPIKeys(keychain).read(kAnthropicAccount)).has_value());
    keychain.items.clear();
    EXPECT_FALSE(finish(UserAPIKeys(keychain).read(kAnthropicAccount)).has_value());
}

// A request reads the key without waiting on the keyring once it has answered; a save or a
// removal is seen by the next read, and a look-up always asks the keyring.
TEST(UserAPIKeys, ReadHoldsTheKeyringsAnswerUntilTheKeyIsSaved)
{
    test::MemoryKeychain keychain;
    UserAPIKeys keys(keychain);
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-1");
    EXPECT_EQ(finish(keys.read(kAnthropicAccount)), QStringLiteral("sk-1"));
    EXPECT_EQ(finish(keys.read(kAnthropicAccount)), QStringLiteral("sk-1"));
    EXPECT_FALSE(finish(keys.read(kElevenLabsAccount)).has_value());
    EXPECT_FALSE(finish(keys.read(kElevenLabsAccount)).has_value());
    EXPECT_EQ(keychain.reads, 2);

    QCoro::waitFor(keys.save(kAnthropicAccount, QStringLiteral("sk-2")));
    EXPECT_EQ(finish(keys.read(kAnthropicAccount)), QStringLiteral("sk-2"));
    QCoro::waitFor(keys.save(kAnthropicAccount, std::nullopt));
    EXPECT_FALSE(finish(keys.read(kAnthropicAccount)).has_value());

    // Changed behind the program's back: only a look-up sees it, and then reads do too.
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-3");
    EXPECT_FALSE(finish(keys.read(kAnthropicAccount)).has_value());
    EXPECT_EQ(finish(keys.lookUp(kAnthropicAccount)).value(), QStringLiteral("sk-3"));
    EXPECT_EQ(finish(keys.read(kAnthropicAccount)), QStringLiteral("sk-3"));

    // No answer from the keyring is not held: the next read asks again.
    test::MemoryKeychain locked;
    UserAPIKeys lockedKeys(locked);
    locked.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-4");
    locked.refusesReads = true;
    EXPECT_FALSE(finish(lockedKeys.read(kAnthropicAccount)).has_value());
    locked.refusesReads = false;
    EXPECT_EQ(finish(lockedKeys.read(kAnthropicAccount)), QStringLiteral("sk-4"));
}

// A read the keyring answers only after a save began (an unlock prompt) must not bring back the
// key the save replaced.
TEST(UserAPIKeys, AReadOverlappingASaveDoesNotHoldTheOldKey)
{
    test::MemoryKeychain keychain;
    UserAPIKeys keys(keychain);
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-old");
    test::MemoryKeychain::Gate gate;
    keychain.readGate = &gate;
    std::optional<std::optional<QString>> slowRead;
    // Named, so the coroutine's captures outlive the statement that starts it.
    const auto read = [&]() -> QCoro::Task<void> { slowRead = co_await keys.read(kAnthropicAccount); };
    QCoro::Task<void> reading = read();
    keychain.readGate = nullptr;
    QCoro::waitFor(keys.save(kAnthropicAccount, QStringLiteral("sk-new")));
    gate.open();
    ASSERT_TRUE(slowRead.has_value());
    EXPECT_EQ(*slowRead, QStringLiteral("sk-old"));
    EXPECT_EQ(finish(keys.read(kAnthropicAccount)), QStringLiteral("sk-new"));
}

// A keyring that gives no answer is told apart from one that has no key, so a page never offers
// to replace a key it couldn't see; the plain read still treats it as no key.
TEST(UserAPIKeys, LookUpTellsAnUnreadableKeyringFromAMissingKey)
{
    test::MemoryKeychain keychain;
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-1");
    UserAPIKeys keys(keychain);
    EXPECT_EQ(finish(keys.lookUp(kAnthropicAccount)).value(), QStringLiteral("sk-1"));
    EXPECT_EQ(finish(keys.lookUp(kElevenLabsAccount)).value(), std::nullopt);
    keychain.refusesReads = true;
    EXPECT_TRUE(finish(keys.lookUp(kAnthropicAccount)).isFailure());
    EXPECT_FALSE(finish(UserAPIKeys(keychain).read(kAnthropicAccount)).has_value());
}

// With no Secret Service on the bus at all, every keychain job fails quickly and the session
// still survives in its fallback file.
TEST(NoSecretService, SessionFallsBackToTheFileAndKeysAreAbsent)
{
    QTemporaryDir root;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=%1/no-bus").arg(root.path()).toUtf8());
    SecretServiceKeychain keychain(Clock::system());
    const QString key = QStringLiteral("yorb-auth-session");
    YorbDebugLog log{root.path() + QStringLiteral("/logs"), Clock::system()};
    YorbAuthLocalStorage storage{service, keychain, root.path() + QStringLiteral("/Auth"), &log};

    EXPECT_FALSE(finish(storage.store(key, "session bytes")).has_value());
    EXPECT_EQ(fileBytes(storage.fallbackFilePath(key)), "session bytes");
    EXPECT_EQ(finish(storage.retrieve(key)), QByteArray("session bytes"));

    UserAPIKeys keys(keychain);
    QCoro::waitFor(keys.save(kAnthropicAccount, QStringLiteral("sk-1")));
    EXPECT_FALSE(finish(keys.read(kAnthropicAccount)).has_value());
}

} // namespace
