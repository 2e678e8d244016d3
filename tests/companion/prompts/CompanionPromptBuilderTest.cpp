/*
 * Checks the text that CompanionPromptBuilder puts together from a base prompt, the knowledge
 * stores and the traits of the user's request, along with the log lines that record which blocks
 * went in. The fixture's tests set up the fake stores, build a system prompt, then compare the
 * whole text and read the route lines back from the log file. The tests without a fixture call the
 * builder's static functions for dictation, text improvement and the time line, which need no
 * stores or log.
 */
#include "companion/prompts/CompanionPromptBuilder.h"

#include "companion/FakeKnowledge.h"
#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/prompts/RequestPhrases.h"
#include "core/YorbDebugLog.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using kolvi::test::FakeClock;
using Texts = CompanionPromptTexts;

namespace {

class CompanionPromptBuilderTest : public ::testing::Test {
protected:
    // Takes the traits from the same transcript it passes on, so a test cannot pair a request with
    // traits that do not belong to it. No front app is given.
    CompanionPromptBuilder::SystemPrompt assemble(const QString& transcript, bool roastMode = false,
                                                  bool meetings = false)
    {
        return builder.withContextBlocks(base,
                                         {
                                             .transcript = transcript,
                                             .traits = RequestPhrases::traitsOf(transcript),
                                             .isRoastModeEnabled = roastMode,
                                             .supportsMeetingTranscription = meetings,
                                         });
    }

    // The route lines logged so far, without their time and interaction prefix.
    QStringList routeLines()
    {
        log.flush();
        QFile file(log.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // Matches a bracketed time, one word, spaces and the route tag, so "[time] id  [route]
        // memory injected (2 facts)" becomes "memory injected (2 facts)". Lines of other
        // categories do not match and are left out.
        static const QRegularExpression prefix(QStringLiteral(R"(^\[[^\]]*\] \S+\s+\[route\] )"));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (const auto match = prefix.match(line); match.hasMatch())
                lines.append(line.mid(match.capturedEnd()));
        }
        return lines;
    }

    const QString base = QStringLiteral("BASE");
    QTemporaryDir folder;
    FakeClock clock;
    YorbDebugLog log{folder.path(), clock};
    FakeKnowledge knowledge;
    CompanionPromptBuilder builder{knowledge.stores(), log};
};

} // namespace

TEST_F(CompanionPromptBuilderTest, EmptyStoresAndAPlainRequestAddNothing)
{
    const auto prompt = assemble(QStringLiteral("what's this button"));
    EXPECT_EQ(prompt.text, base);
    EXPECT_FALSE(prompt.didOfferMeetingTranscription);
    EXPECT_EQ(routeLines(), QStringList());
}

TEST_F(CompanionPromptBuilderTest, BlocksComeInTheirFixedOrder)
{
    knowledge.memoryBlock = QStringLiteral("MEMORY");
    // The second fact is tied to an app other than the front one set below, and the route line
    // still says 2 facts: the count covers the stored facts, not just those for the front app.
    knowledge.facts = {{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), QStringLiteral("other.app")}};
    knowledge.skillsSection = QStringLiteral("SKILLS");
    knowledge.activeSkills = 3;
    knowledge.resumeLine = QStringLiteral("RESUME");

    const QString joke = QStringLiteral("Tell me a joke");
    const auto prompt = builder.withContextBlocks(base,
                                                  {
                                                      .transcript = joke,
                                                      .traits = RequestPhrases::traitsOf(joke),
                                                      .frontBundleIdentifier = QStringLiteral("org.gnome.Nautilus"),
                                                      .isRoastModeEnabled = true,
                                                      .supportsMeetingTranscription = true,
                                                  });

    // The builder puts a blank line before each store's block, while the fixed texts bring their
    // own, which is why they are appended here without a separator. A joke request under roast
    // mode gets the joke's roast variant in place of the general roast block. The no-tool block
    // for meetings goes in without a route line.
    EXPECT_EQ(prompt.text,
              base + QStringLiteral("\n\nMEMORY\n\nSKILLS\n\nRESUME") + Texts::jokeRequestPromptBlock
                  + Texts::jokeRoastModePromptBlock + Texts::meetingNoToolPromptBlock);
    EXPECT_EQ(knowledge.lastPromptBundleIdentifier, QStringLiteral("org.gnome.Nautilus"));
    EXPECT_EQ(routeLines(),
              QStringList({"memory injected (2 facts)", "skills injected (3 active)", "resume context injected",
                           "joke request injected (roast opener suppressed)"}));
}

TEST_F(CompanionPromptBuilderTest, HumourBlocks)
{
    struct Case {
        const char* transcript;
        bool roastMode;
        QString blocks;
    };
    // The request decides before the toggle does: a joke gets the joke block in both modes, and
    // roast mode only adds its darker variant. "roast me" gets the one-off block while the toggle
    // is off, but the standing roast block when it is on, never both.
    const Case cases[] = {
        {"tell me a joke", false, Texts::jokeRequestPromptBlock},
        {"tell me a joke", true, Texts::jokeRequestPromptBlock + Texts::jokeRoastModePromptBlock},
        {"roast me", false, Texts::oneOffRoastPromptBlock},
        {"roast me", true, Texts::roastModePromptBlock},
        {"fix this paragraph", true, Texts::roastModePromptBlock},
        {"fix this paragraph", false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transcript);
        SCOPED_TRACE(c.roastMode);
        EXPECT_EQ(assemble(QString::fromUtf8(c.transcript), c.roastMode).text, base + c.blocks);
    }
    // The cases share one log, so the lines add up in case order. Six cases give five lines, as
    // the plain request without roast mode logs nothing, and both joke cases log the same line.
    EXPECT_EQ(routeLines(),
              QStringList({"joke request injected (roast opener suppressed)",
                           "joke request injected (roast opener suppressed)", "one-off roast injected",
                           "roast mode injected (toggle on)", "roast mode injected (toggle on)"}));
}

TEST_F(CompanionPromptBuilderTest, MeetingBlocksNeedTheCapability)
{
    // The no-tool block depends on the capability alone, while the capability block also needs a
    // request about recording; the capital R shows that case does not matter. Only the second
    // block sets didOfferMeetingTranscription and is logged, so three calls leave one line.
    const auto offered = assemble(QStringLiteral("can you Record this call"), false, true);
    EXPECT_EQ(offered.text, base + Texts::meetingNoToolPromptBlock + Texts::meetingCapabilityPromptBlock);
    EXPECT_TRUE(offered.didOfferMeetingTranscription);

    const auto plain = assemble(QStringLiteral("what's the weather"), false, true);
    EXPECT_EQ(plain.text, base + Texts::meetingNoToolPromptBlock);
    EXPECT_FALSE(plain.didOfferMeetingTranscription);

    const auto unsupported = assemble(QStringLiteral("start the transcription"), false, false);
    EXPECT_EQ(unsupported.text, base);
    EXPECT_FALSE(unsupported.didOfferMeetingTranscription);

    EXPECT_EQ(routeLines(), QStringList({"meeting capability info injected"}));
}

TEST(CompanionPromptTest, DictationFieldDescription)
{
    struct Case {
        std::optional<FocusedTextInputInfo> field;
        QString description;
    };
    // The second member is the placeholder and the third the label. A placeholder of nothing but
    // spaces is dropped, yet one with other characters is quoted with its spaces kept, as in "
    // Search ". With neither left, the general wording is used.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("a text input field")},
        {FocusedTextInputInfo{true, std::nullopt, std::nullopt}, QStringLiteral("a text input field")},
        {FocusedTextInputInfo{true, QStringLiteral("   "), QStringLiteral("To")},
         QStringLiteral("field label: \"To\"")},
        {FocusedTextInputInfo{true, QStringLiteral(" Search "), QStringLiteral("Query")},
         QStringLiteral("placeholder: \" Search \", field label: \"Query\"")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompanionPromptBuilder::makeDictationPrompt(c.field),
                  Texts::dictationOpening + c.description + Texts::dictationRules);
    }
}

TEST(CompanionPromptTest, ImprovementPromptsQuoteTheTextAndTheRequest)
{
    EXPECT_EQ(CompanionPromptBuilder::makeImprovementPrompt(QStringLiteral("hello wrld"), QStringLiteral("fix it")),
              Texts::improvementOpening + QStringLiteral("hello wrld\n\"\"\"\n\nThe user's spoken request: fix it")
                  + Texts::improvementFormat);
    EXPECT_TRUE(
        CompanionPromptBuilder::makeFollowUpPrompt(QStringLiteral("Hello world."), QStringLiteral("shorter"))
            .contains(QStringLiteral("Hello world.\n\"\"\"\n\nThe user's new spoken request: \"shorter\"\n\nDecide:")));
}

TEST(CompanionPromptTest, TimeLine)
{
    // A winter date, so Stockholm is at +01:00 and 8:05 UTC reads 9:05 AM. The 250 ms are dropped
    // from the ISO time. St. John's checks an offset that is not a whole hour, 8:05 − 3:30 = 4:35,
    // and London a zero offset, which is written as Z.
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 5, 30, 250), QTimeZone::utc());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(CompanionPromptBuilder::userTextWithTimeLine(QStringLiteral("what's on tomorrow"), now,
                                                           QTimeZone("Europe/Stockholm"), english),
              QStringLiteral("what's on tomorrow\n\nright now it is Monday, December 14, 2026 at 9:05 AM, timezone "
                             "Europe/Stockholm (current ISO time 2026-12-14T09:05:30+01:00). use this to resolve "
                             "relative dates and times, and to build ISO 8601 datetimes with the correct timezone "
                             "offset."));
    EXPECT_EQ(CompanionPromptBuilder::isoTime(now, QTimeZone("America/St_Johns")),
              QStringLiteral("2026-12-14T04:35:30-03:30"));
    EXPECT_EQ(CompanionPromptBuilder::isoTime(now, QTimeZone("Europe/London")), QStringLiteral("2026-12-14T08:05:30Z"));
}
