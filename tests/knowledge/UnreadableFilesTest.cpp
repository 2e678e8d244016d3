#include "knowledge/YorbMemory.h"
#include "knowledge/YorbSessionState.h"
#include "knowledge/YorbSkillStore.h"
#include "support/StoreFolder.h"

#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kolvi;

// A store that finds its file unreadable starts empty and sets the file aside; its first change
// writes a new file beside the kept one.
TEST(KnowledgeUnreadableFiles, AreKeptAsideWhileTheStoreStartsEmpty)
{
    // Opens the store in the folder, tells whether it is empty and makes one change.
    using Use = std::function<bool(test::StoreFolder&)>;
    const Use memory = [](test::StoreFolder& folder) {
        YorbMemory store(folder.path, folder.clock, folder.log);
        const bool empty = store.items().isEmpty();
        store.add(QStringLiteral("likes tea"), std::nullopt);
        return empty;
    };
    const Use session = [](test::StoreFolder& folder) {
        YorbSessionState store(folder.path, folder.clock, folder.log);
        const bool empty = !store.lastActivity();
        store.save(QStringLiteral("fixing the build"), std::nullopt);
        return empty;
    };
    const Use skills = [](test::StoreFolder& folder) {
        YorbSkillStore store(folder.path, folder.clock, folder.log);
        const bool empty = store.skills().isEmpty();
        store.add({QUuid::createUuid(),
                   QStringLiteral("tone"),
                   {},
                   {},
                   {},
                   {},
                   {},
                   true,
                   folder.clock.now(),
                   folder.clock.now(),
                   std::nullopt,
                   std::nullopt,
                   std::nullopt});
        return empty;
    };
    struct Case {
        const char* name;
        QString fileName;
        QByteArray content;
        Use use;
    };
    const QByteArray fact = R"({"id":"0F6C1E0A-3A5B-4E8E-9C1D-2B7A4F1E9D10","text":"likes tea","createdAt":1})";
    for (const Case& c : {
             Case{"memory, truncated", YorbMemory::fileName, "[" + fact.left(30), memory},
             Case{"memory, a fact without its date", YorbMemory::fileName,
                  "[" + fact + R"(,{"id":"0F6C1E0A-3A5B-4E8E-9C1D-2B7A4F1E9D11","text":"x"}])", memory},
             Case{"memory, an object instead of a list", YorbMemory::fileName, fact, memory},
             Case{"session, truncated", YorbSessionState::fileName, R"({"summary":"fix)", session},
             Case{"session, a list", YorbSessionState::fileName, R"([{"summary":"fix","recordedAt":1}])", session},
             Case{"skills, truncated", YorbSkillStore::fileName, R"([{"id":"0F6C1E0A-3A5B)", skills},
             Case{"skills, isActive as text", YorbSkillStore::fileName,
                  R"([{"id":"0F6C1E0A-3A5B-4E8E-9C1D-2B7A4F1E9D10","name":"n","summary":"s","whenToUse":"w",
                      "instructions":"i","category":"General","iconSystemName":"star","isActive":"yes",
                      "createdAt":1,"updatedAt":1}])",
                  skills},
             Case{"skills, a usage count beyond 64 bits", YorbSkillStore::fileName,
                  R"([{"id":"0F6C1E0A-3A5B-4E8E-9C1D-2B7A4F1E9D10","name":"n","summary":"s","whenToUse":"w",
                      "instructions":"i","category":"General","iconSystemName":"star","isActive":true,
                      "createdAt":1,"updatedAt":1,"usageCount":1e20}])",
                  skills},
             Case{"memory, a date beyond any year", YorbMemory::fileName,
                  R"([{"id":"0F6C1E0A-3A5B-4E8E-9C1D-2B7A4F1E9D10","text":"likes tea","createdAt":1e300}])", memory},
         }) {
        SCOPED_TRACE(c.name);
        test::StoreFolder folder;
        folder.write(c.fileName, c.content);

        EXPECT_TRUE(c.use(folder)) << "the store starts empty";

        const QStringList aside = folder.setAside(c.fileName);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(folder.bytes(aside.first()), c.content);
        EXPECT_FALSE(folder.bytes(c.fileName).isEmpty()) << "the change is written beside it";
        const QStringList lines = folder.logLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().contains(QStringLiteral("[error] "))) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(aside.first())) << lines.first().toStdString();
    }
}

// A file beyond anything the store writes is set aside unread, valid or not: reading it would hold
// up the start. One just within the bound is read.
TEST(KnowledgeUnreadableFiles, AFileLargerThanTheStoreEverWritesIsKeptAsideUnread)
{
    // One fact whose text pads the file to the size.
    const auto memoryFile = [](qint64 size) {
        const QByteArray head = R"([{"id":"0F6C1E0A-3A5B-4E8E-9C1D-2B7A4F1E9D10","text":")";
        const QByteArray tail = R"(","createdAt":1}])";
        return head + QByteArray(size - head.size() - tail.size(), 'a') + tail;
    };
    for (const qint64 size : {YorbMemory::maxFileBytes, YorbMemory::maxFileBytes + 1}) {
        SCOPED_TRACE(size);
        const bool within = size <= YorbMemory::maxFileBytes;
        test::StoreFolder folder;
        folder.write(YorbMemory::fileName, memoryFile(size));
        const YorbMemory memory(folder.path, folder.clock, folder.log);
        EXPECT_EQ(memory.items().size(), within ? 1 : 0);
        const QStringList aside = folder.setAside(YorbMemory::fileName);
        ASSERT_EQ(aside.size(), within ? 0 : 1);
        if (within)
            continue;
        EXPECT_EQ(QFileInfo(QDir(folder.path).filePath(aside.first())).size(), size);
        const QStringList lines = folder.logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains(QStringLiteral("[error] memory file of %1 bytes").arg(size)))
            << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(aside.first())) << lines.first().toStdString();
    }
}

namespace {
// A memory file of count facts, "fact 0" the oldest.
QByteArray memoryFile(qsizetype count)
{
    QByteArrayList records;
    for (qsizetype i = 0; i < count; ++i)
        records.append(QUuid::createUuid().toByteArray(QUuid::WithoutBraces).prepend(R"({"id":")")
                       + R"(","text":"fact )" + QByteArray::number(i) + R"(","createdAt":1})");
    return "[" + records.join(',') + "]";
}
} // namespace

// A list of far more facts than the store keeps is set aside before its records are decoded: the next
// change would otherwise keep only the newest and drop the rest without a word.
TEST(KnowledgeUnreadableFiles, AListOfFarMoreRecordsThanTheStoreKeepsIsKeptAside)
{
    const qsizetype bound = 10 * YorbMemory::maxItems;
    for (const qsizetype count : {bound, bound + 1}) {
        SCOPED_TRACE(count);
        const bool within = count <= bound;
        test::StoreFolder folder;
        folder.write(YorbMemory::fileName, memoryFile(count));
        const YorbMemory memory(folder.path, folder.clock, folder.log);
        EXPECT_EQ(memory.items().size(), within ? count : 0);
        ASSERT_EQ(folder.setAside(YorbMemory::fileName).size(), within ? 0 : 1);
        if (within)
            continue;
        const QStringList lines = folder.logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains(QStringLiteral("[error] memory file of %1 records").arg(count)))
            << lines.first().toStdString();
    }
}

// A list longer than the store keeps is read whole; the first change that cuts it to the store's
// bound keeps a copy of the file first, so the facts it drops are not lost. A list within the bound
// rotates its oldest out without a copy.
TEST(KnowledgeUnreadableFiles, AListLongerThanTheStoreKeepsIsCopiedBeforeTheChangeThatCutsIt)
{
    const qsizetype bound = 10 * YorbMemory::maxItems;
    for (const qsizetype count : {YorbMemory::maxItems, YorbMemory::maxItems + 1, bound}) {
        SCOPED_TRACE(count);
        const bool longer = count > YorbMemory::maxItems;
        test::StoreFolder folder;
        const QByteArray content = memoryFile(count);
        folder.write(YorbMemory::fileName, content);
        YorbMemory memory(folder.path, folder.clock, folder.log);
        ASSERT_EQ(memory.items().size(), count);

        memory.add(QStringLiteral("likes tea"), std::nullopt);
        memory.add(QStringLiteral("likes coffee"), std::nullopt);

        EXPECT_EQ(memory.items().size(), YorbMemory::maxItems);
        EXPECT_EQ(memory.items().last().text, QStringLiteral("likes coffee"));
        EXPECT_EQ(YorbMemory(folder.path, folder.clock, folder.log).items().size(), YorbMemory::maxItems);
        const QStringList copies = folder.uncutCopies(YorbMemory::fileName);
        ASSERT_EQ(copies.size(), longer ? 1 : 0) << "one copy, before the first cut";
        EXPECT_TRUE(folder.setAside(YorbMemory::fileName).isEmpty());
        if (!longer)
            continue;
        EXPECT_EQ(folder.bytes(copies.first()), content);
        EXPECT_EQ(folder.logged(QStringLiteral("memory file of %1 records, more than the store keeps (%2): keeping "
                                               "%2, the whole list kept as %3")
                                    .arg(count)
                                    .arg(YorbMemory::maxItems)
                                    .arg(folder.filePath(copies.first()))),
                  1);
    }
}

// The folder of a list longer than the store keeps goes (replaced by a file) and comes back empty:
// the fact remembered while it was away isn't saved, and the next one is saved with it, with nothing
// left to copy.
TEST(KnowledgeUnreadableFiles, AListLongerThanTheStoreKeepsThatIsGoneLeavesTheStoreSaving)
{
    test::StoreFolder folder;
    folder.write(YorbMemory::fileName, memoryFile(YorbMemory::maxItems + 1));
    YorbMemory memory(folder.path, folder.clock, folder.log);

    folder.blockWrites();
    memory.add(QStringLiteral("likes tea"), std::nullopt);
    folder.unblockWrites();
    EXPECT_TRUE(folder.bytes(YorbMemory::fileName).isEmpty());
    memory.add(QStringLiteral("likes coffee"), std::nullopt);

    const YorbMemory reread(folder.path, folder.clock, folder.log);
    ASSERT_EQ(reread.items().size(), YorbMemory::maxItems);
    EXPECT_EQ(reread.items().at(YorbMemory::maxItems - 2).text, QStringLiteral("likes tea"));
    EXPECT_EQ(reread.items().last().text, QStringLiteral("likes coffee"));
    EXPECT_TRUE(folder.uncutCopies(YorbMemory::fileName).isEmpty());
}
