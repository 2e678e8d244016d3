/*
 * Checks that the store's meetings and its JSON file stay in step through additions, ticked action
 * items, removals and clearing. A change is written to the file, logged and announced with a
 * signal; one that can't be written is taken back. Tests open another store on the same folder to
 * see what the file gives back, as the next start of the program would. Additions keep the newest
 * 25 meetings, while loading takes a longer file whole.
 */
#include "meetings/YorbMeetingStore.h"
#include "support/StoreFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

class YorbMeetingStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<YorbMeetingStore> open() { return std::make_unique<YorbMeetingStore>(folder.path, folder.log); }

    // A meeting of two segments that started at the clock's time and lasted ten minutes.
    SavedMeeting meeting(const QString& title, std::optional<QList<MeetingActionItem>> items = std::nullopt) const
    {
        const QDateTime start = folder.clock.now();
        // 0.1 + 0.2 is not the double nearest to 0.3, so comparing a reopened store fails if the
        // file rounds offsets to fewer digits.
        return {QUuid::createUuid(),
                title,
                QStringLiteral("we talked"),
                std::move(items),
                start,
                start.addSecs(600),
                {{QUuid::createUuid(), MeetingSpeaker::you, QStringLiteral("hello"), 0.1 + 0.2},
                 {QUuid::createUuid(), MeetingSpeaker::others, QStringLiteral("hi there"), 12.75}}};
    }

    QStringList titles(const YorbMeetingStore& store) const
    {
        QStringList all;
        for (const SavedMeeting& saved : store.meetings())
            all.append(saved.title);
        return all;
    }

    // Declared before store, whose initializer calls open and needs the folder's path and log; it
    // is also destroyed after it.
    test::StoreFolder folder;
    std::unique_ptr<YorbMeetingStore> store = open();
};

} // namespace

TEST_F(YorbMeetingStoreTest, TheTwentySixthMeetingDropsTheOldest)
{
    // With room for 25, the last addition drops m1, so m2 comes first.
    for (int n = 1; n <= 26; ++n)
        store->add(meeting(QStringLiteral("m%1").arg(n)));
    ASSERT_EQ(store->meetings().size(), 25);
    EXPECT_EQ(store->meetings().first().title, QStringLiteral("m2"));
    EXPECT_EQ(store->meetings().last().title, QStringLiteral("m26"));
    EXPECT_EQ(folder.json(YorbMeetingStore::fileName).array().size(), 25);
    EXPECT_EQ(folder.logged(QStringLiteral("[info] meeting + \"m26\" (2 segments)")), 1);
    EXPECT_EQ(open()->meetings(), store->meetings()) << "the file reads back exactly";
}

TEST_F(YorbMeetingStoreTest, ALongerFileLoadsWholeAndShrinksAtTheNextAddition)
{
    QJsonArray thirty;
    for (int n = 1; n <= 30; ++n)
        thirty.append(meeting(QStringLiteral("m%1").arg(n)).toJson());
    folder.write(YorbMeetingStore::fileName, QJsonDocument(thirty));
    // The fixture's store was opened before this file existed, so a new one has to load it.
    store = open();
    EXPECT_EQ(store->meetings().size(), 30);

    // The addition makes 31, of which the newest 25 stay: m1 to m6 go and m7 comes first.
    store->add(meeting(QStringLiteral("m31")));
    ASSERT_EQ(store->meetings().size(), 25);
    EXPECT_EQ(store->meetings().first().title, QStringLiteral("m7"));
    EXPECT_EQ(store->meetings().last().title, QStringLiteral("m31"));
}

TEST_F(YorbMeetingStoreTest, NoActionItemListIsNotAnEmptyOne)
{
    // A meeting without a list leaves the key out of the file, while an empty list is written as
    // an empty array.
    store->add(meeting(QStringLiteral("without")));
    store->add(meeting(QStringLiteral("empty"), QList<MeetingActionItem>()));
    const QJsonArray file = folder.json(YorbMeetingStore::fileName).array();
    EXPECT_FALSE(file.at(0).toObject().contains("actionItems"));
    EXPECT_EQ(file.at(1).toObject().value("actionItems"), QJsonArray());

    const auto reopened = open();
    EXPECT_EQ(reopened->meetings().at(0).actionItems, std::nullopt);
    EXPECT_EQ(reopened->meetings().at(1).actionItems, QList<MeetingActionItem>());
    // Adding writes the whole array again, loaded meetings included, so a missing list that had
    // turned into an empty one while loading would show here.
    reopened->add(meeting(QStringLiteral("third")));
    EXPECT_FALSE(folder.json(YorbMeetingStore::fileName).array().at(0).toObject().contains("actionItems"))
        << "rewritten still without the key";
}

TEST_F(YorbMeetingStoreTest, TickingAnActionItemIsSavedAndUnknownTargetsWriteNothing)
{
    const MeetingActionItem send{QUuid::createUuid(), QStringLiteral("send the notes"), false};
    store->add(meeting(QStringLiteral("plain")));
    store->add(meeting(QStringLiteral("planning"), QList<MeetingActionItem>{send}));
    const QUuid plain = store->meetings().at(0).id;
    const QUuid planning = store->meetings().at(1).id;

    store->setActionItemDone(planning, send.id, true);
    EXPECT_TRUE(open()->meetings().at(1).actionItems->first().isDone);

    // The four calls below have nothing to act on: a meeting without a list, an unknown item, and
    // an unknown meeting for both ticking and removing.
    const QByteArray before = folder.bytes(YorbMeetingStore::fileName);
    const qsizetype lines = folder.logLines().size();
    store->setActionItemDone(plain, send.id, false);
    store->setActionItemDone(planning, QUuid::createUuid(), false);
    store->setActionItemDone(QUuid::createUuid(), send.id, false);
    store->remove(QUuid::createUuid());
    EXPECT_EQ(folder.bytes(YorbMeetingStore::fileName), before);
    EXPECT_EQ(folder.logLines().size(), lines);

    store->remove(plain);
    EXPECT_EQ(titles(*open()), QStringList({"planning"}));
    EXPECT_EQ(folder.logged(QStringLiteral("[info] meeting − removed 1")), 1);
    store->clear();
    EXPECT_EQ(folder.bytes(YorbMeetingStore::fileName), QByteArray("[]"));
    EXPECT_EQ(folder.logged(QStringLiteral("[info] meeting − cleared all")), 1);
    store->clear();
    EXPECT_EQ(folder.logged(QStringLiteral("[info] meeting − cleared all")), 1)
        << "an empty store has nothing to clear";
}

TEST_F(YorbMeetingStoreTest, SavedChangesAreAnnouncedAndOnesTheFileCantTakeAreUndone)
{
    const MeetingActionItem send{QUuid::createUuid(), QStringLiteral("send the notes"), false};
    QSignalSpy changes(store.get(), &YorbMeetingStore::meetingsChanged);
    store->add(meeting(QStringLiteral("plain")));
    store->add(meeting(QStringLiteral("planning"), QList<MeetingActionItem>{send}));
    const QUuid planning = store->meetings().at(1).id;
    EXPECT_TRUE(store->setActionItemDone(planning, send.id, true));
    EXPECT_EQ(changes.size(), 3);
    // True means that nothing failed, not that something changed, so the count stays at the three
    // from two additions and one tick.
    EXPECT_TRUE(store->remove(QUuid::createUuid()));
    EXPECT_TRUE(store->setActionItemDone(planning, QUuid::createUuid(), false));
    EXPECT_EQ(changes.size(), 3) << "nothing changed, nothing announced";

    // A folder where the file goes: every write fails from here on.
    const QString file = folder.filePath(YorbMeetingStore::fileName);
    QFile::remove(file);
    // The inner folder makes this a directory that isn't empty, which a file can't replace by
    // being renamed over it.
    QDir().mkpath(file + QStringLiteral("/in-the-way"));
    const QList<SavedMeeting> saved = store->meetings();
    EXPECT_FALSE(store->setActionItemDone(planning, send.id, false));
    EXPECT_FALSE(store->remove(planning));
    EXPECT_FALSE(store->clear());
    EXPECT_EQ(store->meetings(), saved) << "the meetings stay as the file last took them";
    EXPECT_EQ(changes.size(), 3);
    // The log tells of saved changes only, so the refused removal and clearing must leave no line.
    EXPECT_EQ(folder.logged(QStringLiteral("meeting − removed 1")), 0);
    EXPECT_EQ(folder.logged(QStringLiteral("meeting − cleared all")), 0);
}

TEST_F(YorbMeetingStoreTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // Well-formed JSON with a speaker that isn't known. Qt's JSON values are copies, so the
    // changed segment has to be put back into the array, and the array into the meeting.
    QJsonObject unknownSpeaker = meeting(QStringLiteral("m")).toJson();
    QJsonArray segments = unknownSpeaker.value("segments").toArray();
    QJsonObject segment = segments.at(0).toObject();
    segment.insert("speaker", "moderator");
    segments.replace(0, segment);
    unknownSpeaker.insert("segments", segments);
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Cut at 80 bytes, the first text no longer parses; the second parses but holds a meeting that
    // can't be read, which is enough to set the whole file aside.
    for (const Case& c : {Case{"truncated", QJsonDocument(QJsonArray{meeting("m").toJson()}).toJson().left(80)},
                          Case{"a speaker of neither side", QJsonDocument(QJsonArray{unknownSpeaker}).toJson()}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so a file set aside by the first isn't counted in the
        // second.
        test::StoreFolder caseFolder;
        caseFolder.write(YorbMeetingStore::fileName, c.content);
        YorbMeetingStore opened(caseFolder.path, caseFolder.log);
        EXPECT_TRUE(opened.meetings().isEmpty());
        // Adding writes a new file, which must not cost the old content: that stays byte for byte
        // in the file set aside.
        opened.add(meeting(QStringLiteral("new")));
        const QStringList aside = caseFolder.setAside(YorbMeetingStore::fileName);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(caseFolder.bytes(aside.first()), c.content);
        EXPECT_EQ(caseFolder.json(YorbMeetingStore::fileName).array().size(), 1);
    }
}
