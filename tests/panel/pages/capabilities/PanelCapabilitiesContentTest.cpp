/*
 * Checks how the capability rows follow the showcase's highlighted index and the pointer colour
 * setting, and when the page asks the panel to fit again. A fake context supplies the showcase,
 * the settings and a clock that moves only when told to. Looks fade over time, so a test sets an
 * index, advances the clock and then reads the rows by position.
 */
#include "panel/pages/capabilities/PanelCapabilitiesContent.h"

#include "../../FakePanelContext.h"
#include "glass/PanelColors.h"
#include "overlay/headsup/CapabilityShowcaseItem.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/pages/capabilities/CapabilityRow.h"
#include "ui/PlainButton.h"
#include "ui/YorbCursorColor.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The colour is a copy, so the caller's own colour keeps its alpha.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// Colours are compared as 8-bit channels, which hides tiny rounding differences in the alpha. The
// two opacities are floating-point values and get a tolerance instead.
void expectLook(const CapabilityRow::Look& look, const CapabilityRow::Look& expected)
{
    EXPECT_EQ(look.fill.rgba(), expected.fill.rgba());
    EXPECT_EQ(look.border.rgba(), expected.border.rgba());
    EXPECT_NEAR(look.circleOpacity, expected.circleOpacity, 1e-6);
    EXPECT_NEAR(look.opacity, expected.opacity, 1e-6);
}

TEST(PanelCapabilitiesContent, TheHighlightedRowTakesThePointerColourAndTheOthersDim)
{
    const QColor blue = YorbCursorColor(YorbCursorColor::blue).color();
    // The border is the pointer colour at zero alpha, not just any transparent colour: rgba()
    // still carries red, green and blue, so the comparison sees them. Plain and dimmed rows differ
    // only in their overall opacity.
    const CapabilityRow::Look plain{PanelColors::white(0.04), withOpacity(blue, 0), 0, 1};
    const CapabilityRow::Look highlighted{withOpacity(blue, 0.14), withOpacity(blue, 0.55), 0.28, 1};
    const CapabilityRow::Look dimmed{PanelColors::white(0.04), withOpacity(blue, 0), 0, CapabilityRow::dimmedOpacity};
    // Opened while the introduction may already be at any card, and moved through the cards.
    const std::optional<int> indexes[] = {std::nullopt, 0, 3, 7, 8};
    // The same indexes are tried in two ways: a new page for each one, and a single page that
    // moves from one to the next. Both must end in the same looks.
    for (const bool fromStart : {true, false}) {
        test::FakePanelContext fakes;
        std::unique_ptr<PanelCapabilitiesContent> moving;
        if (!fromStart)
            moving = std::make_unique<PanelCapabilitiesContent>(fakes.context());
        for (const std::optional<int> index : indexes) {
            SCOPED_TRACE(testing::Message() << (fromStart ? "opened at " : "moved to ") << index.value_or(-1));
            fakes.showcase.setHighlightedIndex(index);
            std::unique_ptr<PanelCapabilitiesContent> opened;
            if (fromStart)
                opened = std::make_unique<PanelCapabilitiesContent>(fakes.context());
            // Lets every fade finish, so that the final look is read and not one on the way.
            fakes.clock.advance(1s);
            const QList<CapabilityRow*>& rows = (fromStart ? opened : moving)->rows();
            // Eight rows make 7 the last valid index. Index 8 fails the bounds check below and
            // must give eight plain rows, just like no index at all.
            ASSERT_EQ(rows.size(), 8);
            // A position outside the list presents no card.
            const bool presents = index && *index < rows.size();
            for (qsizetype position = 0; position < rows.size(); ++position) {
                SCOPED_TRACE(position);
                const bool isHighlighted = presents && *index == position;
                EXPECT_EQ(rows[position]->isHighlighted(), isHighlighted);
                EXPECT_EQ(rows[position]->isDimmed(), presents && !isHighlighted);
                expectLook(rows[position]->look(), isHighlighted ? highlighted : presents ? dimmed : plain);
            }
        }
    }
}

TEST(PanelCapabilitiesContent, EachChangeFitsThePanelAgainButOpeningDoesNot)
{
    test::FakePanelContext fakes;
    // Set before the page exists, so the page opens on a highlighted row without that counting as
    // a change.
    fakes.showcase.setHighlightedIndex(2);
    PanelCapabilitiesContent page{fakes.context()};
    EXPECT_EQ(fakes.resizes, 0);
    fakes.showcase.setHighlightedIndex(3);
    fakes.showcase.setHighlightedIndex(std::nullopt);
    EXPECT_EQ(fakes.resizes, 2);
    fakes.clock.advance(1s);
    // Half-way through the fade a change of mind continues from where the look got to.
    fakes.showcase.setHighlightedIndex(0);
    // Row 1 is the one to watch: highlighting row 0 makes it fade from full opacity towards the
    // dimmed value, and at this point it must lie strictly between them.
    fakes.clock.advance(128ms);
    const double halfWay = page.rows()[1]->look().opacity;
    EXPECT_GT(halfWay, CapabilityRow::dimmedOpacity);
    EXPECT_LT(halfWay, 1);
    fakes.showcase.setHighlightedIndex(std::nullopt);
    fakes.clock.advance(16ms);
    // Only 16 ms after the reversal the row is already brighter than before, so the fade turned
    // round instead of first running to its end.
    EXPECT_GT(page.rows()[1]->look().opacity, halfWay);
}

TEST(PanelCapabilitiesContent, ShowsTheItemsInOrderInTheChosenPointerColour)
{
    test::FakePanelContext fakes;
    fakes.settings.setValue(Settings::cursorColor, QStringLiteral("green"));
    fakes.showcase.setHighlightedIndex(1);
    PanelCapabilitiesContent page{fakes.context()};
    // The clock has not moved since the page was built, so a page that opens on a highlighted row
    // must show the finished look at once.
    EXPECT_EQ(page.rows()[1]->look().border.rgba(),
              withOpacity(YorbCursorColor(YorbCursorColor::green).color(), 0.55).rgba());
    // An unknown colour name falls back to blue, and the open page follows the setting without
    // being rebuilt.
    fakes.settings.setValue(Settings::cursorColor, QStringLiteral("not a colour"));
    EXPECT_EQ(page.rows()[1]->look().border.rgba(),
              withOpacity(YorbCursorColor(YorbCursorColor::blue).color(), 0.55).rgba());

    QStringList titles;
    // Relies on the title being the first label created in each row.
    for (const CapabilityRow* row : page.rows())
        titles << row->findChildren<QLabel*>().first()->text();
    QStringList expected;
    for (const CapabilityShowcaseItem& item : capabilityShowcaseItems())
        expected << item.title;
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(page.width(), 440);
    EXPECT_EQ(page.header()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("Hold Ctrl+Alt and just ask me anything"));

    page.header()->backButton()->click();
    EXPECT_EQ(fakes.shownPages, QList<PanelPageId>{PanelPageId::home});
}

} // namespace
