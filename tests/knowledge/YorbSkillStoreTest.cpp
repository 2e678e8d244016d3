/*
 * Checks how skills are kept in a JSON file, how the active ones become a prompt section, and what
 * happens when the file cannot be written. The tests change skills through the store and then
 * compare the list in memory, the content of the file and the log lines, which must agree. Time
 * comes from the folder's clock, which moves when a test advances it; since active skills are
 * ordered by their last update, steps that should differ in order need an advance between them.
 * Opening another store on the same folder shows what was really saved.
 */
#include "knowledge/YorbSkillStore.h"
#include "support/StoreFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The names that head the pieces of a prompt section, in order.
QStringList namesIn(const QString& section)
{
    QStringList found;
    for (const QString& line : section.split('\n')) {
        // "## " is three characters long, so mid(3) leaves the bare name.
        if (line.startsWith(QStringLiteral("## ")))
            found.append(line.mid(3));
    }
    return found;
}

QStringList namesOf(const QList<YorbSkill>& skills)
{
    QStringList all;
    for (const YorbSkill& skill : skills)
        all.append(skill.name);
    return all;
}

// The characters a skill's piece adds to its instructions: "\n## ", the name, "\nWhen to use: ",
// the when-to-use text and a line break.
qsizetype pieceFrame(const YorbSkill& skill)
{
    // For a skill named "s0" with "when asked" as its when-to-use text this is 4 + 2 + 14 + 10 + 1
    // = 31, so a piece of 4000 characters leaves 3969 for the instructions. The sizes count UTF-16
    // units, which equal characters here because both texts are plain ASCII.
    return 4 + skill.name.size() + 14 + skill.whenToUse.size() + 1;
}

class YorbSkillStoreTest : public ::testing::Test {
protected:
    // Each call makes a new store on the same folder, so it starts from what the file holds and
    // not from another store's memory.
    std::unique_ptr<YorbSkillStore> open()
    {
        return std::make_unique<YorbSkillStore>(folder.path, folder.clock, folder.log);
    }

    // A skill stamped with the clock's time.
    YorbSkill skill(const QString& name, bool isActive = true) const
    {
        // Both stamps are the same instant, so a later difference between them comes from a
        // change. The three empty values at the end are the optional library fields.
        return {QUuid::createUuid(),
                name,
                QStringLiteral("summary"),
                QStringLiteral("when asked"),
                QStringLiteral("do it"),
                QStringLiteral("General"),
                QStringLiteral("star"),
                isActive,
                folder.clock.now(),
                folder.clock.now(),
                std::nullopt,
                std::nullopt,
                std::nullopt};
    }

    test::StoreFolder folder;
    // Declared after the folder because open() uses it: members are built in this order and
    // destroyed in reverse, so the folder outlives the store.
    std::unique_ptr<YorbSkillStore> store = open();
};

} // namespace

TEST_F(YorbSkillStoreTest, TheSectionHoldsTheActiveSkillsLastSwitchedFirst)
{
    EXPECT_EQ(store->promptSection(), QString()) << "no skills";
    // Takes index 0 in the store, which is why "older" is at(1) and "same time" is at(2) further
    // down.
    store->add(skill(QStringLiteral("inactive"), false));
    EXPECT_EQ(store->promptSection(), QString()) << "no active skill";
    store->add(skill(QStringLiteral("older")));
    store->add(skill(QStringLiteral("same time")));
    EXPECT_EQ(store->promptSection(),
              YorbSkillStore::promptHeader
                  + QStringLiteral(
                      "\n## older\nWhen to use: when asked\ndo it\n## same time\nWhen to use: when asked\ndo it"))
        << "equal times keep the stored order";
    // Pins the header's size in UTF-8 bytes; an edit of its wording that changes the length has to
    // change this number too.
    EXPECT_EQ(YorbSkillStore::promptHeader.toUtf8().size(), 222);
    EXPECT_EQ(store->activeSkillCount(), 2);

    folder.clock.advance(1s);
    // The skill was already on, yet switching stamps it again. The clock must have moved first, or
    // the equal times would leave the stored order in place.
    store->setActive(store->skills().at(2).id, true);
    EXPECT_EQ(namesIn(store->promptSection()), QStringList({"same time", "older"}))
        << "switching on again moves a skill to the front";
    folder.clock.advance(1s);
    store->setActive(store->skills().at(1).id, true);
    EXPECT_EQ(namesOf(store->activeSkills()), QStringList({"older", "same time"}));
}

TEST(YorbSkillStoreBudget, PiecesGoInUntilTheFirstThatWouldPassEightThousandCharacters)
{
    // Pieces of the given lengths, the newest first, written with "é" as e and a combining accent:
    // one character, two UTF-16 units.
    struct Case {
        const char* name;
        QList<qsizetype> pieceLengths;
        QStringList included;
    };
    // The budget covers the pieces without the header: 4000 + 4000 is exactly 8000 and fits, 4000
    // + 4001 is 8001 and does not. The first piece that does not fit ends the section, so an
    // older, shorter one is not pulled forward, and a newest skill that is too long leaves
    // nothing.
    for (const Case& c : {
             Case{"exactly the budget", {4000, 4000}, {"s0", "s1"}},
             Case{"one character more", {4000, 4001}, {"s0"}},
             Case{"a later short skill does not fill the gap", {4000, 4001, 30}, {"s0"}},
             Case{"the newest alone too long", {8001, 30}, {}},
         }) {
        SCOPED_TRACE(c.name);
        test::StoreFolder folder;
        YorbSkillStore store(folder.path, folder.clock, folder.log);
        for (qsizetype n = 0; n < c.pieceLengths.size(); ++n) {
            // Each skill is stamped a minute before the previous one, so s0 is the newest and the
            // lengths are listed in the order they are tried.
            const QDateTime updated = folder.clock.now().addSecs(-60 * n);
            YorbSkill skill{QUuid::createUuid(),
                            QStringLiteral("s%1").arg(n),
                            {},
                            QStringLiteral("when asked"),
                            {},
                            QStringLiteral("General"),
                            QStringLiteral("star"),
                            true,
                            updated,
                            updated,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt};
            // The frame is taken off so that the whole piece has the wanted length. Counting in
            // characters matters: a piece of 4000 takes 31 + 2 × 3969 = 7969 UTF-16 units, so a
            // budget counted in units would refuse the second piece of the first case.
            skill.instructions = QStringLiteral("e\u0301").repeated(c.pieceLengths.at(n) - pieceFrame(skill));
            store.add(skill);
        }
        EXPECT_EQ(namesIn(store.promptSection()), c.included);
        // When no piece fits, the header is left out as well and the section is empty.
        if (c.included.isEmpty()) {
            EXPECT_EQ(store.promptSection(), QString());
        }
    }
}

TEST_F(YorbSkillStoreTest, SwitchingStampsAndRewritesEvenWithoutAChange)
{
    store->add(skill(QStringLiteral("tone"), false));
    const QByteArray before = folder.bytes(YorbSkillStore::fileName);
    folder.clock.advance(1h);
    // The skill is already off, so the new time stamp is the one thing that can make the file
    // differ.
    store->setActive(store->skills().first().id, false);
    EXPECT_EQ(store->skills().first().updatedAt, folder.clock.now());
    EXPECT_NE(folder.bytes(YorbSkillStore::fileName), before);
    EXPECT_EQ(folder.logged(QStringLiteral("[info] skill off \"tone\"")), 1);
    store->setActive(store->skills().first().id, true);
    EXPECT_EQ(folder.logged(QStringLiteral("[info] skill on \"tone\"")), 1);

    // Taken after both switches, as the baseline for calls that must touch neither file nor log.
    const QByteArray after = folder.bytes(YorbSkillStore::fileName);
    const qsizetype lines = folder.logLines().size();
    // A fresh UUID matches no stored skill.
    store->setActive(QUuid::createUuid(), true);
    store->remove(QUuid::createUuid());
    EXPECT_EQ(folder.bytes(YorbSkillStore::fileName), after) << "unknown ids change nothing";
    EXPECT_EQ(folder.logLines().size(), lines);
}

TEST_F(YorbSkillStoreTest, TheHundredAndFirstSkillDropsTheOldestActiveOrNot)
{
    QJsonArray full;
    // The file is written directly, with "skill 1" as the sole active one. Adding number 101 drops
    // it all the same, because age decides and being active gives no protection; the new skill is
    // off, so no active one remains.
    for (int n = 1; n <= 100; ++n)
        full.append(skill(QStringLiteral("skill %1").arg(n), n == 1).toJson());
    folder.write(YorbSkillStore::fileName, QJsonDocument(full));
    // The store made with the fixture has not seen the file written above, so a new one has to
    // load it.
    store = open();
    store->add(skill(QStringLiteral("skill 101"), false));
    ASSERT_EQ(store->skills().size(), 100);
    EXPECT_EQ(store->skills().first().name, QStringLiteral("skill 2"));
    EXPECT_EQ(store->activeSkillCount(), 0);
    // The limit applies to the saved file too, not just to the list in memory.
    EXPECT_EQ(folder.json(YorbSkillStore::fileName).array().size(), 100);
}

TEST_F(YorbSkillStoreTest, EditingReplacesInPlaceAndAnEditOfARemovedSkillChangesNothing)
{
    for (const char* name : {"a", "b", "c"})
        store->add(skill(QString::fromUtf8(name)));
    // A copy: changing it has no effect on the store until update() is called with it.
    YorbSkill edited = store->skills().at(1);
    edited.name = QStringLiteral("b, renamed");
    edited.instructions = QStringLiteral("new words");
    folder.clock.advance(1h);
    // The skill is found by its id, which the edit leaves alone. It keeps its place and its
    // creation time and gets a new update time.
    store->update(edited);
    EXPECT_EQ(namesOf(store->skills()), QStringList({"a", "b, renamed", "c"}));
    EXPECT_EQ(store->skills().at(1).updatedAt, folder.clock.now());
    EXPECT_EQ(store->skills().at(1).createdAt, edited.createdAt);
    EXPECT_EQ(folder.logged(QStringLiteral("[info] skill ↻ \"b, renamed\"")), 1);

    store->remove(edited.id);
    EXPECT_EQ(folder.logged(QStringLiteral("[info] skill − removed 1")), 1);
    const QByteArray before = folder.bytes(YorbSkillStore::fileName);
    edited.name = QStringLiteral("too late");
    // An editor may still hold a skill that was removed meanwhile; saving it must not bring the
    // skill back.
    store->update(edited);
    EXPECT_EQ(namesOf(store->skills()), QStringList({"a", "c"}));
    EXPECT_EQ(folder.bytes(YorbSkillStore::fileName), before);
}

TEST_F(YorbSkillStoreTest, InstalledSkillsKeepTheirLibraryFieldsAndAreNeverMerged)
{
    YorbSkill library = skill(QStringLiteral("summarize"));
    library.authorName = QStringLiteral("sam@example.com");
    library.remoteID = QStringLiteral("lib-42");
    library.usageCount = 1234;
    store->install(library);
    // The store does not look for duplicates, so the same skill gives two entries and "local" ends
    // up at index 2. Installing just once is up to the catalog.
    store->install(library);
    store->add(skill(QStringLiteral("local"), false));
    EXPECT_EQ(folder.logged(QStringLiteral("[info] skill installed \"summarize\"")), 2);
    EXPECT_EQ(folder.logged(QStringLiteral("[info] skill + \"local\"")), 1);

    const QJsonArray file = folder.json(YorbSkillStore::fileName).array();
    // Thirteen keys are the ten that each skill has plus the three library fields.
    EXPECT_EQ(file.at(0).toObject().keys().size(), 13);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of the fields.
    EXPECT_EQ(file.at(2).toObject().keys(),
              QStringList({"category", "createdAt", "iconSystemName", "id", "instructions", "isActive", "name",
                           "summary", "updatedAt", "whenToUse"}))
        << "absent library fields are left out";
    // A store that reads the file afresh must get equal skills, with absent library fields still
    // empty.
    EXPECT_EQ(open()->skills(), store->skills());
}

TEST_F(YorbSkillStoreTest, AChangeTheFileCannotTakeIsUndone)
{
    store->add(skill(QStringLiteral("kept")));
    const QList<YorbSkill> before = store->skills();
    const QUuid id = before.first().id;
    // A file where the store's folder was: nothing can be written there any more.
    ASSERT_TRUE(QDir(folder.path).removeRecursively());
    QFile blocker(folder.path);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    YorbSkill edited = before.first();
    edited.name = QStringLiteral("renamed");
    // The changes are wrapped as functions so that each one runs inside the loop, after the clock
    // has moved, and meets the same starting list.
    const std::pair<const char*, std::function<bool()>> changes[] = {
        {"add", [&] { return store->add(skill(QStringLiteral("new"))); }},
        {"install", [&] { return store->install(skill(QStringLiteral("new"))); }},
        {"update", [&] { return store->update(edited); }},
        {"setActive", [&] { return store->setActive(id, false); }},
        {"remove", [&] { return store->remove(id); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Moving the clock makes even a leftover time stamp visible in the comparison with the
        // list from before.
        folder.clock.advance(1h);
        EXPECT_FALSE(change());
        EXPECT_EQ(store->skills(), before);
    }
    // An unknown id needs no write, so this succeeds although the folder is still blocked.
    EXPECT_TRUE(store->remove(QUuid::createUuid())) << "nothing to write is no failure";
}
