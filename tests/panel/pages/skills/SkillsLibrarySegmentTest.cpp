/*
 * Drives the skills page's library segment with a fake skill library that only answers when a test
 * tells it to, so loading, late and failed answers come in a chosen order. A test shows the
 * library or clicks a chip, which records a request, then answers it and runs the event loop
 * before it reads the view, the cards or the rows. The fixture owns the fakes and the page, and
 * the page works on the fakes' context, so a change to the store or the folder reaches it. A
 * request has to be made before it can be answered.
 */
#include "panel/pages/skills/SkillsLibrarySegment.h"
#include "glass/PanelColors.h"
#include "panel/FakePanelContext.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/ChipStrip.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/pages/skills/LibraryCard.h"
#include "panel/pages/skills/PanelSkillsContent.h"
#include "panel/pages/skills/SkillRow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using View = SkillsLibrarySegment::View;
using Skills = Result<QList<CatalogSkill>>;

// Author, usage count and trending mark are left at their defaults for a test to set itself. The
// category is "Coding" even when the skill answers another chip; the cards still show, since the
// segment takes what the answer holds.
CatalogSkill librarySkill(const QString& id, const QString& name)
{
    return {.id = id,
            .name = name,
            .summary = name + QStringLiteral(" in a line"),
            .whenToUse = QStringLiteral("when asked"),
            .instructions = QStringLiteral("do it"),
            .category = QStringLiteral("Coding"),
            .icon = QStringLiteral("sparkles")};
}

Skills found(const QList<CatalogSkill>& skills)
{
    return Skills::success(skills);
}

// The text in this error is not what the user reads: the segment shows its own
// SkillsLibrarySegment::loadFailed line for it.
Skills offline()
{
    return Skills::failure(Error::plain(QStringLiteral("network"), 1, QStringLiteral("no route to host")));
}

QStringList namesOf(const QList<LibraryCard*>& cards)
{
    QStringList names;
    for (const LibraryCard* card : cards)
        names.append(card->skill().name);
    return names;
}

// Lets the answered requests reach the page.
void settle()
{
    QCoreApplication::processEvents();
}

class SkillsLibrarySegmentTest : public ::testing::Test {
protected:
    // The page is shown for each test because checks such as errorLine()->isVisible() are false
    // for a child of a hidden window. The member initialisers have already built the page when
    // this body runs.
    SkillsLibrarySegmentTest() { page->show(); }

    SkillsLibrarySegment& segment() const { return *page->librarySegment(); }
    // Finds a chip by the text it shows. An unknown category gives null, and the callers use the
    // result straight away, so the names passed must be ones on the strip.
    CapsuleButton* chip(const QString& category) const
    {
        for (CapsuleButton* chip : segment().chips()) {
            if (chip->text() == category)
                return chip;
        }
        return nullptr;
    }
    // Answers the newest request and lets the page take it in, so checks can follow at once. A
    // test that needs an older request answered calls answer() with its index and settles by
    // itself.
    void answerLast(Skills skills)
    {
        fakes.skillLibrary.answerLast(std::move(skills));
        settle();
    }
    // Lists the categories in the order they were asked for. An entry of nullopt is a request
    // without a category, which is what the "All" chip sends.
    QList<std::optional<QString>> categoriesAsked() const
    {
        QList<std::optional<QString>> asked;
        for (const auto& request : fakes.skillLibrary.requests)
            asked.append(request.category);
        return asked;
    }

    // Declared before the page so that it is built first and destroyed last: the page is made from
    // its context.
    test::FakePanelContext fakes;
    std::unique_ptr<PanelSkillsContent> page = std::make_unique<PanelSkillsContent>(fakes.context());
};

} // namespace

// Four ways of asking give three requests: showing the library sends none as category, "Coding"
// sends its name, a second click on the chosen chip sends nothing, and "All" sends none again.
TEST_F(SkillsLibrarySegmentTest, ChipsAskForTheirCategoryAllForNoneAndTheChosenOneForNothing)
{
    page->showLibrary();
    EXPECT_EQ(segment().view(), View::loading);
    answerLast(found({librarySkill(QStringLiteral("1"), QStringLiteral("any"))}));
    chip(QStringLiteral("Coding"))->click();
    answerLast(found({librarySkill(QStringLiteral("2"), QStringLiteral("code"))}));
    EXPECT_EQ(namesOf(segment().cards()), QStringList({"code"}));
    chip(QStringLiteral("Coding"))->click();
    chip(QStringLiteral("All"))->click();
    answerLast(found({}));

    EXPECT_EQ(categoriesAsked(), QList<std::optional<QString>>({std::nullopt, QStringLiteral("Coding"), std::nullopt}));
    for (const auto& request : fakes.skillLibrary.requests)
        EXPECT_FALSE(request.search.has_value()) << "the segment never searches";
    EXPECT_EQ(segment().chips().size(), 7);
    // The strength of the ink marks the choice: 1 for the chosen chip, 0.52 for the others. Both
    // are checked, since the choice has to leave "Coding" as well as reach "All".
    EXPECT_EQ(chip(QStringLiteral("All"))->look().ink, PanelColors::adaptiveTextColor(1)) << "the chosen chip";
    EXPECT_EQ(chip(QStringLiteral("Coding"))->look().ink, PanelColors::adaptiveTextColor(0.52));
}

// Going to the own skills and back asks again only while the segment holds no skills. The count
// rises from 1 to 2 after the empty answer and stays at 2 once a skill has come.
TEST_F(SkillsLibrarySegmentTest, TheLibraryLoadsOnceUnlessItCameBackEmpty)
{
    page->showLibrary();
    answerLast(found({}));
    page->showMine();
    page->showLibrary();
    ASSERT_EQ(fakes.skillLibrary.requests.size(), 2) << "an empty list loads again";
    answerLast(found({librarySkill(QStringLiteral("1"), QStringLiteral("one"))}));
    page->showMine();
    page->showLibrary();
    EXPECT_EQ(fakes.skillLibrary.requests.size(), 2);
    EXPECT_EQ(segment().view(), View::list);
}

TEST_F(SkillsLibrarySegmentTest, LoadingComesBeforeTheErrorTheErrorBeforeTheEmptyListAndTheEmptyListBeforeCards)
{
    // The steps run in order on one page, and each starts from the state the step before left
    // behind, so they can't be reordered or run alone.
    struct Step {
        const char* what;
        std::function<void()> act;
        View shown;
    };
    const CatalogSkill one = librarySkill(QStringLiteral("1"), QStringLiteral("one"));
    const Step steps[] = {
        {"first load", [&] { page->showLibrary(); }, View::loading},
        {"cards", [&] { answerLast(found({one})); }, View::list},
        {"reload over cards", [&] { chip(QStringLiteral("Video"))->click(); }, View::loading},
        {"failure over cards", [&] { answerLast(offline()); }, View::error},
        {"segments back and forth keep the error and the hidden cards",
         [&] {
             page->showMine();
             page->showLibrary();
             // The cards are hidden behind the error, not thrown away: items() still holds the
             // skill from the first load.
             EXPECT_EQ(segment().items(), QList<CatalogSkill>({one}));
         },
         View::error},
        {"retry", [&] { segment().retryButton()->click(); }, View::loading},
        {"empty", [&] { answerLast(found({})); }, View::empty},
        {"failure over nothing", [&] { chip(QStringLiteral("Design"))->click(), answerLast(offline()); }, View::error},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(segment().view(), step.shown);
    }
    // The four are the first load, "Video", the retry and "Design". Switching segments under the
    // error added none, so a failed load is repeated by the retry button and not by coming back.
    EXPECT_EQ(fakes.skillLibrary.requests.size(), 4);
    EXPECT_EQ(segment().findChild<QLabel*>(QStringLiteral("libraryError"))->text(), SkillsLibrarySegment::loadFailed);
}

// Three requests are open at once, numbered in the order of asking: 0 from showing the library, 1
// from "Coding", 2 from "Writing". Only the answer to number 2 may change the view.
TEST_F(SkillsLibrarySegmentTest, OfOverlappingLoadsOnlyTheNewestIsShown)
{
    page->showLibrary();
    chip(QStringLiteral("Coding"))->click();
    chip(QStringLiteral("Writing"))->click();
    fakes.skillLibrary.answer(1, found({librarySkill(QStringLiteral("c"), QStringLiteral("coding"))}));
    settle();
    EXPECT_EQ(segment().view(), View::loading) << "the newest load still runs";
    fakes.skillLibrary.answer(2, found({librarySkill(QStringLiteral("w"), QStringLiteral("writing"))}));
    // The oldest request fails after the newest has been answered. Its error must not replace the
    // cards already won.
    fakes.skillLibrary.answer(0, offline());
    settle();
    EXPECT_EQ(segment().view(), View::list);
    EXPECT_EQ(namesOf(segment().cards()), QStringList({"writing"}));
    EXPECT_EQ(segment().category(), QStringLiteral("Writing"));
}

TEST_F(SkillsLibrarySegmentTest, AddInstallsAnActiveSkillOnTopAndTheCardReadsAddedUntilTheSkillIsDeleted)
{
    // This skill has no remote id, so no library card can match it. It is there to give the
    // installed skill something to be placed above.
    YorbSkill local{QUuid::createUuid(),
                    QStringLiteral("local"),
                    {},
                    {},
                    QStringLiteral("x"),
                    QStringLiteral("General"),
                    QStringLiteral("wand.and.stars"),
                    false,
                    fakes.skillFolder.clock.now(),
                    fakes.skillFolder.clock.now(),
                    std::nullopt,
                    std::nullopt,
                    std::nullopt};
    fakes.skillStore.add(local);
    // By the fake clock the local skill's dates now lie a minute before the install, so the order
    // of the rows doesn't hang on equal times.
    fakes.skillFolder.clock.advance(std::chrono::minutes(1));
    page->showLibrary();
    answerLast(found({librarySkill(QStringLiteral("lib-1"), QStringLiteral("roaster")),
                      librarySkill(QStringLiteral("lib-2"), QStringLiteral("other"))}));
    LibraryCard* card = segment().cards().first();
    EXPECT_EQ(card->installButton()->text(), QStringLiteral("Add"));

    card->installButton()->click();
    EXPECT_TRUE(card->isInstalled());
    EXPECT_EQ(card->installButton()->text(), QStringLiteral("Added"));
    EXPECT_FALSE(card->installButton()->isEnabled());
    EXPECT_FALSE(segment().cards().last()->isInstalled());
    // The button is disabled by now, and Qt ignores click() on a disabled button, so the list of
    // installs must not grow.
    card->installButton()->click();
    EXPECT_EQ(fakes.skillLibrary.installs, QStringList({"lib-1"})) << "an added card does nothing";

    const QList<SkillRow*> rows = page->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.first()->skill().remoteID, QStringLiteral("lib-1"));
    // Active from the start, although the local skill beside it is inactive: installing switches
    // the skill on.
    EXPECT_TRUE(rows.first()->skill().isActive);

    page->showMine();
    rows.first()->deleteButton()->click();
    page->showLibrary();
    // The card is fetched anew instead of through the earlier pointer, so the check holds whether
    // the segment updates its cards or builds new ones.
    EXPECT_FALSE(segment().cards().first()->isInstalled()) << "a deleted library skill can be added again";
    EXPECT_TRUE(segment().cards().first()->installButton()->isEnabled());
}

TEST_F(SkillsLibrarySegmentTest, ASkillTheFileCannotTakeKeepsItsAddButtonAndTheErrorLineSaysWhy)
{
    page->showLibrary();
    answerLast(found({librarySkill(QStringLiteral("lib-1"), QStringLiteral("roaster"))}));
    // Writes are blocked only after the library has loaded, so the install is the one step that
    // fails. Nothing may be left in memory either: the rows stay empty.
    fakes.skillFolder.blockWrites();
    LibraryCard* card = segment().cards().first();
    card->installButton()->click();
    EXPECT_FALSE(card->isInstalled());
    EXPECT_TRUE(card->installButton()->isEnabled());
    EXPECT_TRUE(page->errorLine()->isVisible());
    EXPECT_EQ(page->errorLine()->text(), PanelSkillsContent::saveFailed);
    EXPECT_TRUE(page->rows().isEmpty());
}

TEST_F(SkillsLibrarySegmentTest, ASkillInstalledBeforeReadsAddedOnceTheCardsShow)
{
    // The remote id "lib-9" is what ties this stored skill to its library card; the names play no
    // part in the check of installedRemoteIDs().
    YorbSkill installed{QUuid::createUuid(),
                        QStringLiteral("earlier"),
                        {},
                        {},
                        QStringLiteral("x"),
                        QStringLiteral("General"),
                        QStringLiteral("wand.and.stars"),
                        false,
                        fakes.skillFolder.clock.now(),
                        fakes.skillFolder.clock.now(),
                        std::nullopt,
                        QStringLiteral("lib-9"),
                        std::nullopt};
    fakes.skillStore.install(installed);
    // A new page has to learn of the skill from the store as it starts, not from a change it was
    // told about. The new page is built before the old one is destroyed, so for a moment both use
    // the same context.
    page = std::make_unique<PanelSkillsContent>(fakes.context());
    EXPECT_TRUE(page->installedRemoteIDs().contains(QStringLiteral("lib-9")));
    page->showLibrary();
    answerLast(found({librarySkill(QStringLiteral("lib-9"), QStringLiteral("earlier"))}));
    EXPECT_TRUE(segment().cards().first()->isInstalled());
}

TEST_F(SkillsLibrarySegmentTest, CardsShowTheAuthorCountAndBadgeOnlyWhenThereIsOne)
{
    // The name carries markup on purpose. A QLabel left on its automatic format would draw it
    // bold, which is why each label is checked for plain text below.
    CatalogSkill full = librarySkill(QStringLiteral("1"), QStringLiteral("<b>full</b>"));
    full.authorName = QStringLiteral("Ana");
    full.usageCount = 1234;
    full.isTrending = true;
    CatalogSkill bare = librarySkill(QStringLiteral("2"), QStringLiteral("bare"));
    // A count of zero must count as no count, and false as no badge, just like the author that was
    // never set.
    bare.usageCount = 0;
    bare.isTrending = false;
    page->showLibrary();
    answerLast(found({full, bare}));
    const QList<LibraryCard*> cards = segment().cards();
    ASSERT_EQ(cards.size(), 2);

    EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("author"))->text(), QStringLiteral("by Ana"));
    // The expected text comes from the default locale, so it follows the machine the test runs on.
    EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("usageCount"))->text(), QLocale().toString(1234));
    EXPECT_TRUE(cards[0]->findChild<QLabel*>(QStringLiteral("trendingBadge")));
    // The labels must be absent, not merely hidden: findChild() would find a hidden one too.
    for (const char* name : {"author", "usageCount", "trendingBadge"})
        EXPECT_FALSE(cards[1]->findChild<QLabel*>(QString::fromUtf8(name))) << name;
    for (const QLabel* label : cards[0]->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(LibraryCardCount, InstallsAreWrittenAsTheLocaleWritesNumbers)
{
    // Both locales are named outright so that the desktop's own settings can't change the result.
    // Zero and no count both give an empty text, which leaves the card without a count label.
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(LibraryCard::usageText(1234567, german), QStringLiteral("1.234.567"));
    EXPECT_EQ(LibraryCard::usageText(1234, english), QStringLiteral("1,234"));
    EXPECT_EQ(LibraryCard::usageText(1, english), QStringLiteral("1"));
    EXPECT_EQ(LibraryCard::usageText(0, english), QString());
    EXPECT_EQ(LibraryCard::usageText(std::nullopt, english), QString());
}

TEST_F(SkillsLibrarySegmentTest, EveryChipShowsWholeOrFadesOutInsideThePagesMargins)
{
    page->showLibrary();
    answerLast(found({librarySkill(QStringLiteral("1"), QStringLiteral("any"))}));
    // The strip's scroll range depends on real widths, so the window must be on screen before it
    // is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    const auto* strip = segment().findChild<PanelScrollArea*>(QStringLiteral("categoryChips"));
    ASSERT_NE(strip, nullptr);
    // Guards the check below: if all chips fitted, nothing would need to scroll and the test would
    // prove nothing.
    ASSERT_GT(strip->horizontalScrollBar()->maximum(), 0) << "the page's width holds only some of the chips";
    // Copied one by one, since a list of CapsuleButton pointers doesn't convert to a list of
    // QWidget pointers.
    QList<QWidget*> chips;
    for (CapsuleButton* chip : segment().chips())
        chips.append(chip);
    ASSERT_EQ(segment().cards().size(), 1);
    test::expectChipsWholeOrReachable(*strip, *segment().cards().first(), chips);
}
