/*
 * Checks a store of short remembered facts through the list it holds, the JSON file it saves, the
 * log lines it writes and the prompt text it builds from the list. The fixture opens a store on a
 * test folder before each test body, and a test opens another on the same folder to see what
 * really reached the file. Dates come from the folder's clock, which the tests advance by hand.
 * The last two tests do without the fixture: one calls the day tag alone, the other gives the
 * store a folder it can't write to.
 */
#include "knowledge/YorbMemory.h"
#include "platform/RecordCodec.h"
#include "support/StoreFolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

const QString browser = QStringLiteral("org.mozilla.firefox");
const QString editor = QStringLiteral("org.gnome.TextEditor");

class YorbMemoryTest : public ::testing::Test {
protected:
    // The file is read when a store is constructed, so a store opened after a change shows the
    // saved state, as after a restart. A file written by hand likewise counts only for a store
    // opened afterwards.
    std::unique_ptr<YorbMemory> open() { return std::make_unique<YorbMemory>(folder.path, folder.clock, folder.log); }

    QStringList texts(const YorbMemory& memory) const
    {
        QStringList all;
        for (const YorbMemoryItem& item : memory.items())
            all.append(item.text);
        return all;
    }

    test::StoreFolder folder;
    // Must stay below folder: members are initialised in declaration order, and open() uses the
    // folder's path, clock and log.
    std::unique_ptr<YorbMemory> memory = open();
};

} // namespace

// Each run of whitespace inside the text, line breaks included, is stored as one space, and the
// ends are trimmed. add() returns false for a known fact in other letter case and for blank text,
// and the list stays as it was.
TEST_F(YorbMemoryTest, AFactIsStoredTrimmedOnOneLineAndOnlyOnce)
{
    EXPECT_TRUE(memory->add(QStringLiteral("  likes green tea\n"), std::nullopt));
    EXPECT_TRUE(memory->add(QStringLiteral("works on\n\n  the kolvi \r\n repo"), editor));
    EXPECT_FALSE(memory->add(QStringLiteral("LIKES GREEN TEA"), browser)) << "known, whatever its application";
    EXPECT_FALSE(memory->add(QStringLiteral(" \n\t "), std::nullopt));

    EXPECT_EQ(texts(*memory), QStringList({"likes green tea", "works on the kolvi repo"}));
    EXPECT_EQ(memory->items().at(1).appBundleID, editor);
    EXPECT_EQ(memory->items().at(0).createdAt, folder.clock.now());
    EXPECT_EQ(folder.logged(QStringLiteral("[info] memory + \"likes green tea\"")), 1);
    EXPECT_EQ(folder.logged(QStringLiteral("[info] memory + \"works on the kolvi repo\" [org.gnome.TextEditor]")), 1);
    EXPECT_EQ(folder.logLines().size(), 2) << "an ignored fact logs nothing";
}

TEST_F(YorbMemoryTest, TheFileReadsBackExactlyInTheRecordFormat)
{
    memory->add(QStringLiteral("likes tea"), std::nullopt);
    // Puts the second fact half a second off a whole second, so the file has to hold a fraction
    // for it.
    folder.clock.advance(1500ms);
    memory->add(QStringLiteral("uses tabs"), editor);

    const QJsonArray file = folder.json(YorbMemory::fileName).array();
    ASSERT_EQ(file.size(), 2);
    const QJsonObject general = file.at(0).toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical, not the order of writing.
    EXPECT_EQ(general.keys(), QStringList({"createdAt", "id", "text"})) << "no appBundleID for a general fact";
    EXPECT_EQ(general.value("id").toString(), memory->items().at(0).id.toString(QUuid::WithoutBraces).toUpper());
    // Dates are saved as seconds since the reference date. Taking back the 1500 ms gives the
    // moment of the first fact; secsTo counts whole seconds, which suffices because that fact was
    // made on one.
    EXPECT_EQ(general.value("createdAt").toDouble(),
              RecordCodec::referenceDate().secsTo(folder.clock.now().addMSecs(-1500)));
    EXPECT_EQ(file.at(1).toObject().value("appBundleID").toString(), editor);

    EXPECT_EQ(open()->items(), memory->items());
}

TEST_F(YorbMemoryTest, AFileWrittenElsewhereWithANullApplicationReads)
{
    // An explicit null reads like a missing key: a general fact. The fraction .25 must come back
    // as 250 ms.
    folder.write(YorbMemory::fileName, QByteArray(R"([{"id":"0F6C1E0A-3A5B-4E8E-9C1D-2B7A4F1E9D10","text":"likes tea",
        "appBundleID":null,"createdAt":787000000.25}])"));
    const auto reopened = open();
    ASSERT_EQ(reopened->items().size(), 1);
    EXPECT_EQ(reopened->items().first().appBundleID, std::nullopt);
    EXPECT_EQ(reopened->items().first().createdAt, RecordCodec::referenceDate().addMSecs(787000000250));
}

TEST_F(YorbMemoryTest, TheFourHundredAndFirstFactDropsTheOldest)
{
    QJsonArray full;
    for (int n = 1; n <= 400; ++n)
        full.append(
            YorbMemoryItem{QUuid::createUuid(), QStringLiteral("fact %1").arg(n), std::nullopt, folder.clock.now()}
                .toJson());
    // The fixture's store was opened before this file existed and still holds an empty list, hence
    // the reopening on the next line.
    folder.write(YorbMemory::fileName, QJsonDocument(full));
    memory = open();
    memory->add(QStringLiteral("fact 401"), std::nullopt);
    ASSERT_EQ(memory->items().size(), 400);
    EXPECT_EQ(memory->items().first().text, QStringLiteral("fact 2"));
    EXPECT_EQ(memory->items().last().text, QStringLiteral("fact 401"));
    EXPECT_EQ(folder.json(YorbMemory::fileName).array().size(), 400);
}

TEST_F(YorbMemoryTest, ForgettingRemovesEveryFactContainingTheWords)
{
    for (const char* fact : {"likes TEA", "has a steam room", "drinks coffee"})
        memory->add(QString::fromUtf8(fact), std::nullopt);

    // The words are trimmed and matched anywhere in a text, ignoring case: "tea" hits "likes TEA"
    // and also "steam", so two facts go. The log line quotes the words as they were given, spaces
    // included.
    memory->forget(QStringLiteral("  Tea "));
    EXPECT_EQ(texts(*memory), QStringList({"drinks coffee"}));
    EXPECT_EQ(texts(*open()), QStringList({"drinks coffee"}));
    EXPECT_EQ(folder.logged(QStringLiteral("[info] memory − matching \"  Tea \": 2 removed")), 1);

    const QByteArray before = folder.bytes(YorbMemory::fileName);
    const qsizetype linesBefore = folder.logLines().size();
    // Blank words need a case of their own: trimmed they are empty, and an empty string is
    // contained in every text, so a plain search would forget everything.
    for (const char* words : {"chess", "  "})
        memory->forget(QString::fromUtf8(words));
    EXPECT_EQ(texts(*memory), QStringList({"drinks coffee"}));
    EXPECT_EQ(folder.bytes(YorbMemory::fileName), before);
    EXPECT_EQ(folder.logLines().size(), linesBefore);
}

TEST_F(YorbMemoryTest, RemovingAndClearingWriteOnlyWhenSomethingGoes)
{
    memory->remove(QUuid::createUuid());
    memory->clear();
    EXPECT_FALSE(QFile::exists(memory->filePath())) << "nothing to change, nothing written";
    EXPECT_TRUE(folder.logLines().isEmpty());

    memory->add(QStringLiteral("likes tea"), std::nullopt);
    memory->add(QStringLiteral("uses tabs"), std::nullopt);
    // Taken before the removal, since the log line checked below names the id of a fact that is
    // gone by then.
    const QUuid first = memory->items().first().id;
    memory->remove(first);
    EXPECT_EQ(texts(*open()), QStringList({"uses tabs"}));
    EXPECT_EQ(folder.logged(QStringLiteral("[info] memory − removed 1 (%1)").arg(RecordCodec::encodeUuid(first))), 1);
    memory->clear();
    // Clearing leaves a file with an empty list instead of deleting it.
    EXPECT_EQ(folder.bytes(YorbMemory::fileName), QByteArray("[]"));
    EXPECT_EQ(folder.logged(QStringLiteral("[info] memory − cleared all")), 1);
}

// General facts are listed for every front application, the others only for their own, in the
// order they were added. Without a matching fact the block is empty, header included.
TEST_F(YorbMemoryTest, ThePromptBlockHoldsTheFactsOfTheFrontApplication)
{
    EXPECT_EQ(memory->promptBlock(browser), QString()) << "no facts";
    memory->add(QStringLiteral("uses vim keys"), editor);
    EXPECT_EQ(memory->promptBlock(browser), QString()) << "only another application's facts";

    memory->add(QStringLiteral("likes tea"), std::nullopt);
    memory->add(QStringLiteral("keeps 40 tabs open"), browser);
    struct Case {
        std::optional<QString> front;
        QStringList lines;
    };
    // The last case shows that application ids are compared by exact case: in capitals the
    // browser's id matches no fact, and only the general one remains.
    for (const Case& c :
         {Case{browser, {"- [today] likes tea", "- [today] keeps 40 tabs open"}},
          Case{std::nullopt, {"- [today] likes tea"}}, Case{browser.toUpper(), {"- [today] likes tea"}}}) {
        SCOPED_TRACE(c.front.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(memory->promptBlock(c.front), YorbMemory::promptHeader + c.lines.join('\n'));
    }
    // Pins the header's length in UTF-8 bytes, so an edit that changes the length must change this
    // number too.
    EXPECT_EQ(YorbMemory::promptHeader.toUtf8().size(), 405);
}

TEST_F(YorbMemoryTest, ThePromptBlockListsTheNewestSixtyOldestFirstWithTheirDays)
{
    // Fact n is made n - 1 hours after the start. Odd facts are general and even ones belong to
    // the editor, so with the editor in front all 70 qualify and the limit of sixty alone drops
    // facts 1 to 10. Line i then holds fact 11 + i.
    for (int n = 1; n <= 70; ++n) {
        memory->add(QStringLiteral("fact %1").arg(n), n % 2 ? std::nullopt : std::optional(editor));
        folder.clock.advance(std::chrono::hours(1));
    }
    const QStringList lines = memory->promptBlock(editor).mid(YorbMemory::promptHeader.size()).split('\n');
    ASSERT_EQ(lines.size(), 60);
    // Made hourly from Monday 09:00 on; read on Thursday 07:00.
    EXPECT_EQ(lines.first(), QStringLiteral("- [monday] fact 11"));
    EXPECT_EQ(lines.at(15), QStringLiteral("- [tuesday] fact 26"));
    // Fact 63 is made 62 hours after Monday 09:00, at Wednesday 23:00: the last one before
    // midnight turns the tag to today.
    EXPECT_EQ(lines.at(52), QStringLiteral("- [yesterday] fact 63"));
    EXPECT_EQ(lines.last(), QStringLiteral("- [today] fact 70"));
}

// Days are counted by calendar date, not by elapsed hours: 23:59 on the evening before is
// yesterday at 09:00. Weekday names reach back six days, to Tuesday the 8th. The 7th is a Monday
// like today, so it gets its date, although less than seven full days have passed. A date two days
// ahead gets its weekday too.
TEST(YorbMemoryDayTag, NamesTheDayAsTheUserWouldSayIt)
{
    // A fixed locale keeps the expected month names independent of the machine's settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0)); // a Monday
    struct Case {
        QDateTime date;
        const char* tag;
    };
    for (const Case& c : {
             Case{QDateTime(QDate(2026, 12, 14), QTime(0, 0)), "today"},
             Case{QDateTime(QDate(2026, 12, 13), QTime(23, 59)), "yesterday"},
             Case{QDateTime(QDate(2026, 12, 12), QTime(0, 0)), "saturday"},
             Case{QDateTime(QDate(2026, 12, 8), QTime(12, 0)), "tuesday"},
             Case{QDateTime(QDate(2026, 12, 7), QTime(23, 59)), "Dec 7"},
             Case{QDateTime(QDate(2025, 12, 20), QTime(8, 0)), "Dec 20"},
             Case{QDateTime(QDate(2026, 12, 16), QTime(8, 0)), "wednesday"},
         }) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(YorbMemory::dayTag(c.date, now, english), QString::fromUtf8(c.tag));
    }
}

TEST(YorbMemoryWrite, AFailedWriteKeepsTheFactAndLogsTheFailureInsteadOfTheAddition)
{
    test::StoreFolder folder;
    // A file where the memory's folder should be: nothing can be written inside it.
    folder.write(QStringLiteral("blocker"), QByteArray("x"));
    YorbMemory memory(folder.filePath(QStringLiteral("blocker")), folder.clock, folder.log);

    // True means the fact was accepted, not that it was saved: it stays in the list and in the
    // prompt for as long as this store lives.
    EXPECT_TRUE(memory.add(QStringLiteral("likes tea"), std::nullopt));
    EXPECT_EQ(memory.items().size(), 1);
    EXPECT_EQ(memory.promptBlock(std::nullopt), YorbMemory::promptHeader + QStringLiteral("- [today] likes tea"));
    const QStringList lines = folder.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("[error] memory could not be written")))
        << lines.first().toStdString();
}
