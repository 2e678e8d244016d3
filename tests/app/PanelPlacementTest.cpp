/*
 * Checks, with plain numbers and no window, where a panel is put for a given screen, free area,
 * icon and size, and how far the caret moves from the panel's middle to keep pointing at the icon.
 */
#include "app/PanelPlacement.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {
const QRectF screen(0, 0, 1920, 1080);
const QRectF workArea(0, 28, 1920, 1052); // a 28-pixel top bar
const QSizeF size(664, 420);
} // namespace

TEST(PanelPlacement, HangsUnderTheIconWithTheCaretOnIt)
{
    // The icon's middle is 900 + 12 = 912 and half the panel's width is 332, so the left edge is
    // at 580; the top is 28 + 2 = 30.
    const PanelPlacement placement = PanelPlacement::compute(screen, workArea, QRectF(900, 2, 24, 24), size);
    EXPECT_EQ(placement.frame, QRectF(912 - 332, 30, 664, 420));
    EXPECT_DOUBLE_EQ(placement.caretOffsetX, 0);
}

TEST(PanelPlacement, ClampsInsideTheScreenAndPointsTheCaretAtTheIcon)
{
    struct Case {
        std::optional<QRectF> button;
        qreal expectedX;
        qreal expectedCaret;
    };
    // Centred on 1892, the first panel would end at 2224. Moved back to 8 pixels from the edge,
    // its middle is at 1580 and the caret 312 to the right.
    const Case cases[] = {
        {QRectF(1880, 2, 24, 24), 1920 - 8 - 664, 1892 - (1920 - 8 - 332)}, // right edge
        {QRectF(10, 2, 24, 24), 8, 22 - (8 + 332)}, // left edge
        {std::nullopt, 1920 - 8 - 664, 1880 - (1920 - 8 - 332)}, // no icon: near top right
    };
    for (const Case& c : cases) {
        const PanelPlacement placement = PanelPlacement::compute(screen, workArea, c.button, size);
        EXPECT_DOUBLE_EQ(placement.frame.left(), c.expectedX);
        EXPECT_DOUBLE_EQ(placement.caretOffsetX, c.expectedCaret);
        EXPECT_DOUBLE_EQ(placement.frame.top(), workArea.top() + PanelPlacement::dropGap);
    }
}

TEST(PanelPlacement, SecondScreenUsesItsOwnFrame)
{
    const QRectF right(1920, 0, 1280, 1024);
    const PanelPlacement placement = PanelPlacement::compute(right, right, std::nullopt, size);
    EXPECT_DOUBLE_EQ(placement.frame.left(), 1920 + 1280 - 8 - 664);
    EXPECT_DOUBLE_EQ(placement.frame.top(), 2);
}

TEST(PanelPlacement, WiderThanTheScreenStaysCentredOnItsAnchor)
{
    // A panel 664 wide can't be clamped into 600, so it keeps its middle at 300 and sticks out on
    // both sides.
    const QRectF narrow(0, 0, 600, 800);
    const PanelPlacement placement = PanelPlacement::compute(narrow, narrow, QRectF(290, 0, 20, 20), size);
    EXPECT_DOUBLE_EQ(placement.frame.left(), 300 - 332);
    EXPECT_DOUBLE_EQ(placement.caretOffsetX, 0);
}

TEST(PanelPlacement, LogLineNamesEveryMeasure)
{
    // Without an icon each of its measures is written as -1.
    const PanelPlacement placement = PanelPlacement::compute(screen, workArea, std::nullopt, size);
    EXPECT_EQ(placement.logLine(workArea, std::nullopt),
              QStringLiteral("panel pos: menuBarBottom=28 btn(y=-1 h=-1 midX=-1) fit=664x420 origin=(1248,30) "
                             "windowTop=30 caretTip=30 gap=2"));
}
