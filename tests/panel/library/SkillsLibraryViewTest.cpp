/*
 * Works the library window the way a user does, through rows, category chips, search field, detail
 * pane, retry and activation, and checks drawn pixels and chip layout as well. The fixture puts a
 * view on the shared state, so a test serves skills, loads, clicks or types, and reads row names
 * and label texts back. An activated skill goes into the local store and is then reported to the
 * loopback server. After a change the tests ask the view for its rows, pane and buttons again
 * instead of holding on to earlier pointers.
 */
#include "knowledge/YorbSkillCatalog.h"
#include "panel/kit/ChipStrip.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/library/SkillDetailPane.h"
#include "panel/library/SkillListRow.h"
#include "panel/library/SkillsLibraryTestSupport.h"
#include "panel/library/YorbSkillsLibraryView.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace kolvi::test {
namespace {

class SkillsLibraryViewTest : public SkillsLibraryTest {
protected:
    QStringList rowNames() const
    {
        QStringList names;
        for (const SkillListRow* row : view.rows())
            names.append(row->accessibleName());
        return names;
    }
    // Gives the name of the first selected row and stops there, so it would not notice a second
    // one. The result is empty when no row is selected.
    QString selectedRow() const
    {
        for (const SkillListRow* row : view.rows()) {
            if (row->isSelected())
                return row->accessibleName();
        }
        return {};
    }
    // The detail pane of one skill, alone.
    QStringList detailTexts(const CatalogSkill& skill)
    {
        // The pane is never shown and lives only for this call. Its labels can be read all the
        // same, because textsIn() asks for visibility relative to the pane, not on the screen.
        // With false the pane offers activation.
        SkillDetailPane pane(state, skill, false, folder.clock);
        return textsIn(&pane);
    }

    // Declared before the view, whose close callback writes to it.
    bool closed = false;
    YorbSkillsLibraryView view{state, [this] { closed = true; }, folder.clock};
};

TEST_F(SkillsLibraryViewTest, TheFirstSkillIsShownAfterALoadAndARowClickShowsAnother)
{
    EXPECT_TRUE(textsIn(&view).contains(QStringLiteral("Select a skill to see what it does.")));
    serve(threeSkills());
    load();
    EXPECT_EQ(rowNames(), (QStringList{"Resume Roaster", "Code Review", "Design Crit"}));
    EXPECT_EQ(selectedRow(), QStringLiteral("Resume Roaster"));
    ASSERT_NE(view.detailPane(), nullptr);
    EXPECT_TRUE(textsIn(view.detailPane()).contains(QStringLiteral("Resume Roaster")));

    view.rows()[1]->click();
    EXPECT_EQ(selectedRow(), QStringLiteral("Code Review"));
    EXPECT_TRUE(textsIn(view.detailPane()).contains(QStringLiteral("Code Review")));

    view.closeButton()->click();
    EXPECT_TRUE(closed);
}

TEST_F(SkillsLibraryViewTest, TheChipsAndTheSearchFieldFilterTheRows)
{
    serve(threeSkills());
    load();
    view.categoryChip(QStringLiteral("Coding"))->click();
    EXPECT_EQ(rowNames(), QStringList{"Code Review"});
    EXPECT_EQ(selectedRow(), QStringLiteral("Code Review")) << "the shown skill is the first the filter keeps";
    view.categoryChip(QStringLiteral("All"))->click();
    QTest::keyClicks(view.searchField(), QStringLiteral("CRIT"));
    EXPECT_EQ(rowNames(), QStringList{"Design Crit"});
    view.searchField()->clear();
    // "Polishes" stands in the summary of Resume Roaster, so a search that looked there would
    // leave a row. With no row left the pane has no skill to fall back on and gives way to the
    // hint.
    QTest::keyClicks(view.searchField(), QStringLiteral("Polishes"));
    EXPECT_TRUE(rowNames().isEmpty()) << "a summary is not searched";
    EXPECT_TRUE(textsIn(&view).contains(QStringLiteral("Select a skill to see what it does.")));
}

TEST_F(SkillsLibraryViewTest, AFailedLoadShowsItsMessageAndRetryInPlaceOfTheOldRows)
{
    serve(threeSkills());
    load();
    library.route("GET", "/skills", Response::json(503, "[]"));
    load();
    // The state still holds the three skills after a failure; it is the view that must not list
    // them beside the message.
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_TRUE(textsIn(&view).contains(SkillsLibraryState::loadFailedText));
    ASSERT_NE(view.retryButton(), nullptr);

    // Only Design Crit is served now, so the row found after the retry must come from the new
    // answer and not from the list the state kept.
    serve(threeSkills().mid(2));
    view.retryButton()->click();
    // The click merely starts the load. The button has to be gone at once, before any answer,
    // while the rows need the wait below.
    EXPECT_EQ(view.retryButton(), nullptr) << "the spinner stands in while the library loads";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.rows().isEmpty(); }));
    EXPECT_EQ(rowNames(), QStringList{"Design Crit"});
    EXPECT_FALSE(textsIn(&view).contains(SkillsLibraryState::loadFailedText));
}

TEST_F(SkillsLibraryViewTest, TheUsageFigureCountsPeople)
{
    // Both fields are optional because a skill can lack a count, and a missing count, like a count
    // of zero, must give no text at all.
    struct Case {
        std::optional<qint64> count;
        std::optional<QString> text;
    };
    // The digits of 1500 go through QLocale, since the grouping sign depends on the locale the
    // test runs in. Only a count of 1 takes the singular wording.
    const QList<Case> cases{{std::nullopt, std::nullopt},
                            {0, std::nullopt},
                            {1, QStringLiteral("1 person used this")},
                            {2, QStringLiteral("2 people used this")},
                            {1500, QLocale().toString(1500) + QStringLiteral(" people used this")}};
    for (const Case& c : cases) {
        // Here -1 marks a missing count in the trace, as 0 is a case of its own.
        SCOPED_TRACE(c.count.value_or(-1));
        EXPECT_EQ(SkillDetailPane::usageText(c.count), c.text);
        CatalogSkill skill = catalogSkill(QStringLiteral("s-1"), QStringLiteral("Roaster"));
        skill.usageCount = c.count;
        const QStringList texts = detailTexts(skill);
        // Checks the pane as well as the function: it must carry exactly one label with the
        // phrase, or none when there is no text.
        EXPECT_EQ(texts.filter(QStringLiteral("used this")), c.text ? QStringList{*c.text} : QStringList{});
    }
}

TEST_F(SkillsLibraryViewTest, TheDetailShowsOnlyWhatTheSkillHas)
{
    CatalogSkill bare = catalogSkill(QStringLiteral("s-1"), QStringLiteral("Bare"));
    // Empties the fields that would otherwise add lines. The exact list below then also proves
    // that no heading, such as BUILT FOR or GOOD FOR, stands without content under it.
    bare.summary.clear();
    bare.whenToUse.clear();
    bare.builtFor = QString();
    bare.goodFor = QStringList();
    EXPECT_EQ(detailTexts(bare), (QStringList{"Bare", "INSIDE THIS SKILL", bare.instructions, "Activate Skill"}));

    // The tags probe for rich text. QLabel::text() returns the source string whether or not it is
    // rendered as markup, so the comparison of texts cannot settle this; the format check further
    // down does.
    CatalogSkill full = catalogSkill(QStringLiteral("s-2"), QStringLiteral("<b>Full</b>"));
    full.builtFor = QStringLiteral("Job hunters");
    full.goodFor = QStringList{"CVs", "Letters"};
    full.isTrending = true;
    EXPECT_EQ(detailTexts(full),
              (QStringList{"<b>Full</b>", "Trending", "BUILT FOR", "Job hunters", "GOOD FOR", "CVs", "Letters",
                           full.summary, full.whenToUse, "INSIDE THIS SKILL", full.instructions, "Activate Skill"}));
    SkillDetailPane pane(state, full, false, folder.clock);
    // A QLabel left at its default format guesses from the text and would render this name in
    // bold, so each label has to be set to plain text explicitly.
    for (const QLabel* label : pane.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(SkillsLibraryViewTest, ActivatingInstallsTheSkillOnce)
{
    library.route("POST", "/skills/s-1/install", Response::json(200, "{}"));
    serve(threeSkills());
    load();
    ASSERT_NE(view.detailPane(), nullptr);
    PlainButton* activate = view.detailPane()->installButton();
    ASSERT_TRUE(activate->isEnabled());
    activate->click();
    // The skill is in the store as soon as the click returns. The report to the server goes out
    // separately, which is why only the last check waits.
    EXPECT_EQ(store.skills().size(), 1);
    EXPECT_EQ(store.skills().first().remoteID, QStringLiteral("s-1"));
    EXPECT_TRUE(textsIn(view.detailPane()).contains(QStringLiteral("Activated")));
    // The disabled button is what keeps a second click from installing the skill again.
    EXPECT_FALSE(view.detailPane()->installButton()->isEnabled());
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/s-1/install"), 1));
}

TEST_F(SkillsLibraryViewTest, ASkillTheFileCannotTakeStaysToActivateAndSaysWhy)
{
    library.route("POST", "/skills/s-1/install", Response::json(200, "{}"));
    serve(threeSkills());
    load();
    folder.blockWrites();
    view.detailPane()->installButton()->click();
    // A refused write must not leave the skill in the store's memory either, or it would count as
    // installed and could not be tried again.
    EXPECT_TRUE(store.skills().isEmpty());
    EXPECT_TRUE(view.detailPane()->installButton()->isEnabled());
    QStringList texts = textsIn(view.detailPane());
    EXPECT_TRUE(texts.contains(QStringLiteral("Activate Skill")));
    EXPECT_TRUE(texts.contains(YorbSkillCatalog::notStoredText));

    folder.unblockWrites();
    view.detailPane()->installButton()->click();
    texts = textsIn(view.detailPane());
    EXPECT_TRUE(texts.contains(QStringLiteral("Activated")));
    EXPECT_FALSE(texts.contains(YorbSkillCatalog::notStoredText));
    // The refused attempt sent nothing: the one report is the later install's.
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/s-1/install"), 1));
    EXPECT_EQ(library.requestsTo(QStringLiteral("/skills/s-1/install")).size(), 1);
}

// The lightest grey of any pixel in the part of the window a widget covers.
int lightest(QWidget* window, QWidget* widget)
{
    // Grabs the part from the window and not from the widget alone, so the background behind the
    // widget and anything drawn over it are included. mapTo() turns the widget's corner into
    // window coordinates.
    const QImage image = window->grab(QRect(widget->mapTo(window, QPoint()), widget->size())).toImage();
    int light = 0;
    // Runs over the image's own size, which on a scaled display is larger than the widget's size
    // in logical pixels.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            light = std::max(light, qGray(image.pixel(x, y)));
    }
    return light;
}

TEST_F(SkillsLibraryViewTest, TextOnButtonsIsDrawnWhite)
{
    serve(threeSkills());
    load();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The chip's only content is its text; a row's brightest piece is its name (its icon is dimmer).
    EXPECT_GE(lightest(&view, view.categoryChip(QStringLiteral("All"))), 240);
    // qGray() runs from 0 to 255, so 240 lets near-white pass and fails text in a middle grey.
    EXPECT_GE(lightest(&view, view.rows().first()), 240);
}

TEST_F(SkillsLibraryViewTest, EveryChipShowsWholeOrFadesOutInsideTheListColumn)
{
    serve(threeSkills());
    load();
    // The width decides how many chips fit, so it is fixed before the layout is measured.
    view.resize(920, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QList<QWidget*> chips;
    // The chip for all categories is not part of the categories list and is added in front.
    for (const QString& category : QStringList{YorbSkillCatalog::allCategories} + YorbSkillCatalog::categories)
        chips.append(view.categoryChip(category));
    const auto* strip = view.findChild<PanelScrollArea*>(QStringLiteral("categoryChips"));
    ASSERT_NE(strip, nullptr);
    // The column's width holds only some of the chips: the strip cuts one.
    ASSERT_GT(strip->horizontalScrollBar()->maximum(), 0);
    // The search field's parent widget serves as the list column here. Wrapping the field in
    // another container would change the area the chips are measured against.
    expectChipsWholeOrReachable(*strip, *view.searchField()->parentWidget(), chips);
}

} // namespace
} // namespace kolvi::test
