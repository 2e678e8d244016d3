/*
 * Tests the saved list of agent tasks: what is kept, what is trimmed, and how the file survives
 * failed writes and damaged content. Most tests change one store and then open a second on the
 * same path, or read the raw bytes, to see what really reached the disk. The debug log serves as a
 * second witness, since successful changes and failed writes leave different lines there.
 */
#include "agent/AgentTaskStore.h"
#include "core/YorbDebugLog.h"
#include "platform/RecordCodec.h"
#include "support/FakeClock.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

ConversationTurn exchange(int n, std::optional<QByteArray> image = std::nullopt)
{
    return {QStringLiteral("request %1").arg(n), QStringLiteral("answer %1").arg(n), std::move(image)};
}

// Numbering starts at 1, so mid(4) of ten exchanges is exchanges 5 to 10.
QList<ConversationTurn> exchanges(int count)
{
    QList<ConversationTurn> turns;
    for (int n = 1; n <= count; ++n)
        turns.append(exchange(n));
    return turns;
}

class AgentTaskStoreTest : public ::testing::Test {
protected:
    // The Yorb folder does not exist at first; the store creates it when it first writes.
    QString path() const { return dir.filePath("Yorb/agent-tasks.json"); }
    std::unique_ptr<AgentTaskStore> open() { return std::make_unique<AgentTaskStore>(path(), clock, log); }

    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString logText()
    {
        // Entries have to be flushed before the log file is read, or the newest ones could be
        // absent.
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The log takes its folder and the clock in its constructor, so both are declared before it.
    QTemporaryDir dir;
    QTemporaryDir logDir;
    test::FakeClock clock;
    YorbDebugLog log{logDir.path(), clock};
};

TEST_F(AgentTaskStoreTest, RecordingKeepsTheNewestFortyWithSixExchanges)
{
    QJsonArray loaded;
    {
        auto store = open();
        // The titles are the numbers 0 to 44, which shows later exactly which tasks were dropped.
        for (int n = 0; n < 45; ++n)
            loaded.append(
                SavedAgentTask{QUuid::createUuid(), QString::number(n), {}, clock.now(), clock.now(), {}}.toJson());
    }
    writeFile(QJsonDocument(loaded).toJson());
    auto store = open();
    ASSERT_EQ(store->tasks().size(), 45) << "a loaded file is not trimmed";

    // Trimming happens on recording: 45 loaded and one new make 46, so the six oldest, 0 to 5, go
    // and "6" becomes the first. Of the ten exchanges only the last six stay.
    const SavedAgentTask task = store->recordTask("tidy the desktop", "moved 12 files", exchanges(10));

    ASSERT_EQ(store->tasks().size(), 40);
    EXPECT_EQ(store->tasks().first().title, "6");
    EXPECT_EQ(store->tasks().last(), task);
    EXPECT_EQ(task.history, exchanges(10).mid(4));
    EXPECT_EQ(task.createdAt, task.updatedAt);
    EXPECT_EQ(open()->tasks(), store->tasks());
    EXPECT_TRUE(logText().contains("[info] agent task + \"tidy the desktop\""));
    // The mode is octal: the owner may read and write, and nobody else has access.
    EXPECT_EQ(test::fileMode(path()), 0600);
}

TEST_F(AgentTaskStoreTest, AppendingKeepsSixExchangesAndThePlace)
{
    auto store = open();
    const SavedAgentTask oldest = store->recordTask("first", "one", exchanges(6));
    store->recordTask("second", "two", {});
    clock.advance(5s);

    // Six exchanges plus this one make seven, so the first is dropped and 2 to 7 remain. The task
    // stays at the front of the list although it is now the most recently updated; only updatedAt
    // moves.
    store->appendTurn(oldest.id, exchange(7), "one more");

    const SavedAgentTask& task = store->tasks().first();
    EXPECT_EQ(task.id, oldest.id);
    EXPECT_EQ(task.history, exchanges(7).mid(1));
    EXPECT_EQ(task.summary, "one more");
    EXPECT_EQ(task.createdAt.msecsTo(task.updatedAt), 5000);
    EXPECT_EQ(open()->tasks(), store->tasks());
    EXPECT_TRUE(logText().contains("agent task ↻ \"first\""));
}

TEST_F(AgentTaskStoreTest, UnknownIdsAndAnEmptyClearWriteNothing)
{
    auto store = open();
    store->appendTurn(QUuid::createUuid(), exchange(1), "x");
    // Removing an unknown ID counts as success because there is nothing left to do, but it must
    // not create the file or a log line.
    EXPECT_TRUE(store->remove(QUuid::createUuid()));
    EXPECT_TRUE(store->clearAll());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(logText().contains("agent task"));

    const SavedAgentTask task = store->recordTask("t", "s", {});
    EXPECT_TRUE(store->remove(task.id));
    store->recordTask("u", "s", {});
    EXPECT_TRUE(store->clearAll());
    // Clearing leaves an empty array in the file and does not delete it.
    EXPECT_EQ(fileBytes(), "[]");
    EXPECT_TRUE(logText().contains("agent task − removed 1"));
    EXPECT_TRUE(logText().contains("agent task − cleared all"));
}

TEST_F(AgentTaskStoreTest, AFailedWriteKeepsTheTasksAndSaysSo)
{
    auto store = open();
    const SavedAgentTask first = store->recordTask("first", "one", {});
    store->recordTask("second", "two", {});
    const QList<SavedAgentTask> before = store->tasks();
    // The folder of the file becomes a file: nothing can be written there any more.
    const QString folder = QFileInfo(path()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Both calls must report failure and leave the list in memory as it was, so that it does not
    // show a removal the disk never received. The log names the failed write and claims no
    // removal.
    EXPECT_FALSE(store->remove(first.id));
    EXPECT_FALSE(store->clearAll());
    EXPECT_EQ(store->tasks(), before);
    EXPECT_TRUE(logText().contains("agent tasks could not be written"));
    EXPECT_FALSE(logText().contains("agent task − "));
}

TEST_F(AgentTaskStoreTest, ADamagedFileLoadsNothingAndIsKeptAside)
{
    // The first sample breaks off in the middle of a string; the second is valid JSON, but its
    // task has no history.
    for (
        const QByteArray& damaged :
        {QByteArray("[{\"id\": \"not json"),
         QByteArray(
             R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"t","summary":"s","createdAt":1,"updatedAt":2}])")}) {
        writeFile(damaged);
        auto store = open();
        EXPECT_TRUE(store->tasks().isEmpty());
        // Recording writes a new file at the same path, so the damaged bytes have to be set aside
        // before this write.
        store->recordTask("new", "s", {});
        const QStringList aside = QDir(QFileInfo(path()).absolutePath()).entryList({"agent-tasks.json.corrupt-*"});
        ASSERT_EQ(aside.size(), 1) << damaged.toStdString();
        QFile kept(QFileInfo(path()).absolutePath() + "/" + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        // Removed so that the next round again finds exactly one file set aside.
        kept.remove();
    }
}

TEST_F(AgentTaskStoreTest, TheFileRoundTripsByteForByte)
{
    // For the bytes to match, the sample has to be written as the store writes: compact, with
    // sorted keys and without attachedImageData where a turn has no image.
    const QByteArray file =
        R"([{"createdAt":787000000.25,"history":[{"assistantResponse":"Done.","attachedImageData":"AAEC","userTranscript":"scan this"},)"
        R"({"assistantResponse":"Ok.","userTranscript":"thanks"}],"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","summary":"Filed it",)"
        R"("title":"File the receipt","updatedAt":787000100.5}])";
    writeFile(file);
    auto store = open();
    ASSERT_EQ(store->tasks().size(), 1);
    const SavedAgentTask& task = store->tasks().first();
    // The explicit length is needed because the data starts with a zero byte, which would
    // otherwise end the string.
    EXPECT_EQ(task.history.first().attachedImageData, QByteArray("\x00\x01\x02", 3));
    EXPECT_FALSE(task.history.last().attachedImageData);
    // Times are stored as seconds since the reference date, so 787000000.25 becomes 787000000250
    // milliseconds.
    EXPECT_EQ(task.createdAt, RecordCodec::referenceDate().addMSecs(787000000250));

    // Adding a task and removing it again makes the store rewrite the file while its content
    // should stay the same.
    const SavedAgentTask added = store->recordTask("passing", "s", {});
    store->remove(added.id);
    EXPECT_EQ(fileBytes(), file);
}

} // namespace
