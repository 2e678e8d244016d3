/*
 * Checks the store of a single record, what the user was last doing, and the line that offers to
 * resume it. A save goes to the file and the log at once; reading back takes a new store on the
 * same folder. Whether the record is offered depends on its age by the folder's clock, which the
 * tests move by hand, while the record itself stays readable at any age tested.
 */
#include "knowledge/YorbSessionState.h"
#include "platform/RecordCodec.h"
#include "support/StoreFolder.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

const QString editor = QStringLiteral("org.gnome.TextEditor");

class YorbSessionStateTest : public ::testing::Test {
protected:
    std::unique_ptr<YorbSessionState> open()
    {
        return std::make_unique<YorbSessionState>(folder.path, folder.clock, folder.log);
    }

    // Declared before session because open() uses it while the members are being initialised in
    // this order.
    test::StoreFolder folder;
    std::unique_ptr<YorbSessionState> session = open();
};

} // namespace

// Units are cut, not rounded: 119 seconds are still 1 minute and 7199 still 1 hour. "yesterday"
// stands for 24 up to 48 hours of elapsed time, whatever the calendar says.
TEST(YorbSessionStatePhrase, SaysHowLongAgoInWholeUnits)
{
    struct Case {
        double seconds;
        const char* phrase;
    };
    for (const Case& c :
         {Case{0, "just a moment ago"}, Case{59.9, "just a moment ago"}, Case{60, "about 1 minute ago"},
          Case{119, "about 1 minute ago"}, Case{120, "about 2 minutes ago"}, Case{3599, "about 59 minutes ago"},
          Case{3600, "about 1 hour ago"}, Case{7199, "about 1 hour ago"}, Case{7200, "about 2 hours ago"},
          Case{86399, "about 23 hours ago"}, Case{86400, "yesterday"}, Case{172799, "yesterday"},
          Case{172800, "about 2 days ago"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(YorbSessionState::relativeAgoPhrase(c.seconds), QString::fromUtf8(c.phrase));
    }
}

// The limit is inclusive: at exactly 172800 seconds, which is 48 hours, the line is still offered,
// and one second later both the line and the summary are gone.
TEST_F(YorbSessionStateTest, TheResumeLineIsOfferedForFortyEightHours)
{
    session->save(QStringLiteral("  writing the launch post\n"), editor);
    struct Case {
        std::chrono::seconds age;
        const char* phrase; // none: nothing to resume
    };
    std::chrono::seconds elapsed{0};
    for (const Case& c :
         {Case{0s, "just a moment ago"}, Case{59s, "just a moment ago"}, Case{3600s, "about 1 hour ago"},
          Case{30h, "yesterday"}, Case{172800s, "about 2 days ago"}, Case{172801s, nullptr}}) {
        SCOPED_TRACE(c.age.count());
        // Ages count from the save, but the clock moves on from where the last case left it, so
        // only the difference is added: from 59 s to 3600 s that is 3541 s.
        folder.clock.advance(c.age - elapsed);
        elapsed = c.age;
        if (!c.phrase) {
            EXPECT_EQ(session->resumePromptLine(), QString());
            EXPECT_EQ(session->resumableSummary(), std::nullopt);
            continue;
        }
        EXPECT_EQ(session->resumePromptLine(),
                  QStringLiteral("last time, ") + QString::fromUtf8(c.phrase)
                      + QStringLiteral(" you were in the middle of: writing the launch post")
                      + YorbSessionState::resumeInstruction);
        EXPECT_EQ(session->resumableSummary(), QStringLiteral("writing the launch post"));
    }
    EXPECT_TRUE(session->lastActivity()) << "a record too old stays stored";
    EXPECT_EQ(YorbSessionState::resumeInstruction.toUtf8().size(), 192);
}

TEST_F(YorbSessionStateTest, ARecordDatedInTheFutureIsNotOffered)
{
    // The record is dated one minute ahead of the clock. It is loaded as valid and lastActivity()
    // returns it; only the offer to resume is withheld.
    folder.write(YorbSessionState::fileName,
                 QJsonDocument(QJsonObject{{"summary", "fixing the build"},
                                           {"recordedAt", RecordCodec::encodeDate(folder.clock.now().addSecs(60))}}));
    const auto reopened = open();
    ASSERT_TRUE(reopened->lastActivity());
    EXPECT_EQ(reopened->resumePromptLine(), QString());
    EXPECT_EQ(reopened->resumableSummary(), std::nullopt);
}

TEST_F(YorbSessionStateTest, ASavedRecordIsReadBackAfterARestart)
{
    session->save(QStringLiteral("fixing the build"), editor);
    const QJsonObject file = folder.json(YorbSessionState::fileName).object();
    EXPECT_EQ(file.keys(), QStringList({"appBundleID", "recordedAt", "summary"}));
    EXPECT_EQ(folder.logged(QStringLiteral("[info] resume saved: \"fixing the build\"")), 1);

    folder.clock.advance(5h);
    const auto reopened = open();
    // Two missing records would compare equal as well; the summary checked next rules that out.
    EXPECT_EQ(reopened->lastActivity(), session->lastActivity());
    EXPECT_EQ(reopened->resumableSummary(), QStringLiteral("fixing the build"));

    // A save replaces the whole record, so the editor's id from the earlier one must not linger in
    // the file.
    reopened->save(QStringLiteral("reviewing a draft"), std::nullopt);
    EXPECT_FALSE(folder.json(YorbSessionState::fileName).object().contains("appBundleID"));
}

TEST_F(YorbSessionStateTest, ABlankSummaryKeepsTheRecordAndWritesNothing)
{
    session->save(QStringLiteral("fixing the build"), std::nullopt);
    const QByteArray before = folder.bytes(YorbSessionState::fileName);
    // With the clock moved on and an application given below, a mistaken save would change the
    // date and the keys, and the comparison of bytes would show it.
    folder.clock.advance(1min);
    session->save(QStringLiteral(" \n "), editor);
    EXPECT_EQ(session->lastActivity()->summary, QStringLiteral("fixing the build"));
    EXPECT_EQ(folder.bytes(YorbSessionState::fileName), before);
    EXPECT_EQ(folder.logLines().size(), 1);
}
