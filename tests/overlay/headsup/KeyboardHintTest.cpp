/*
 * Tests the keyboard hint without looking at pixels: the table of keys and its layout, the list of
 * chords, the showing and hiding of the card, and its place on the screen. The tables are tied
 * together by key ids, since a chord can light just those keys that carry one. Showing goes
 * through the controller, which moves its state at once or on the next turn of the clock, while
 * the view follows by animation; the tests therefore advance the clock between a call and the
 * value they read.
 */
#include "overlay/headsup/KeyCap.h"
#include "overlay/headsup/KeyboardShortcutHint.h"
#include "overlay/headsup/YorbKeyboardHintController.h"
#include "overlay/headsup/YorbKeyboardHintView.h"
#include "support/FakeClock.h"
#include "ui/PixelFont.h"

#include <QFontMetricsF>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Collects the ids in reading order, row by row from the top, which the comparison with shift,
// control, option relies on. A repeated id would show up as an extra entry.
QStringList lightableKeys()
{
    QStringList keys;
    for (const QList<KeyCap>& row : keyboardRows()) {
        for (const KeyCap& key : row) {
            if (key.keyID)
                keys.append(*key.keyID);
        }
    }
    return keys;
}

// The panel pointer is tested first, so a controller without a panel counts as not up.
bool panelIsUp(const YorbKeyboardHintController& hint)
{
    return hint.panel() && hint.panel()->isVisible();
}

} // namespace

TEST(KeyboardHintKeys, EveryRowIsAsWideAndOnlyTheLeftShiftControlAndAltCanLight)
{
    test::FakeClock clock;
    YorbKeyboardHintController hint(clock);
    // Builds the panel and its view without starting an entry, as the layout can be measured
    // without showing it.
    hint.makePanel();
    const YorbKeyboardHintView& view = *hint.view();
    ASSERT_EQ(keyboardRows().size(), 5);
    for (const QList<KeyCap>& row : keyboardRows()) {
        double units = 0;
        qreal width = 0;
        for (const KeyCap& key : row) {
            units += key.widthUnits;
            width += view.keyWidth(key.widthUnits);
        }
        EXPECT_DOUBLE_EQ(units, 14.5);
        // Key widths plus the gaps between them must agree in every row, however many keys it has.
        // A width of 25 per unit plus 3.5 for each unit beyond the first gives this: 14.5 × 25 +
        // 13.5 × 3.5 = 409.75.
        EXPECT_NEAR(width + (row.size() - 1) * YorbKeyboardHintController::keySpacing, 409.75, 1e-9);
    }
    EXPECT_EQ(lightableKeys(),
              (QStringList{QStringLiteral("shift"), QStringLiteral("control"), QStringLiteral("option")}));
    // The bottom row of a PC keyboard: Ctrl, Super and Alt from its left edge, on the row below Shift.
    const QList<KeyCap>& bottom = keyboardRows().last();
    const QStringList labels{QStringLiteral("Ctrl"), QStringLiteral("Super"), QStringLiteral("Alt")};
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(bottom[i].symbol, labels[i]) << i;
    const QRectF shift = view.keyRect(QStringLiteral("shift"));
    const QRectF control = view.keyRect(QStringLiteral("control"));
    const QRectF option = view.keyRect(QStringLiteral("option"));
    EXPECT_GT(control.top(), shift.top());
    EXPECT_DOUBLE_EQ(control.left(), shift.left());
    // Alt starts after Ctrl, Super and the two gaps of 3.5 that follow them, so keyRect() must
    // agree with keyWidth().
    EXPECT_NEAR(option.left() - control.left(),
                view.keyWidth(bottom[0].widthUnits) + view.keyWidth(bottom[1].widthUnits) + 2 * 3.5, 1e-9);
    EXPECT_TRUE(view.cardRect().contains(shift.united(option)));
    // Every printed name fits inside its key.
    const QFontMetricsF label(pixelFont(11, QFont::DemiBold));
    for (const QList<KeyCap>& row : keyboardRows())
        for (const KeyCap& key : row)
            if (key.symbol) {
                // The 8 added to the text keeps some room beside it; a name that just fits its key
                // fails.
                EXPECT_LT(label.horizontalAdvance(*key.symbol) + 8, view.keyWidth(key.widthUnits))
                    << key.symbol->toStdString();
            }
}

// The hints are checked by position: index 3, the typing chord, is the one with no keys to light
// and no spoken line. The other chords may name just ids that lightableKeys() finds on the drawn
// keyboard, as an unknown id would light nothing.
TEST(KeyboardHintKeys, TheFourChordsAreExplainedAndOnlyTypingLacksKeysAndALine)
{
    const QList<KeyboardShortcutHint>& hints = keyboardShortcutHints();
    ASSERT_EQ(hints.size(), 4);
    const QStringList symbols{QStringLiteral("Ctrl+Alt"), QStringLiteral("Ctrl+Shift"), QStringLiteral("Alt"),
                              QStringLiteral("Super+Ctrl+T")};
    const QStringList lightable = lightableKeys();
    for (int i = 0; i < hints.size(); ++i) {
        EXPECT_EQ(hints[i].chord, symbols[i]);
        EXPECT_TRUE(hints[i].caption.contains(hints[i].chord)) << "the hint writes the chord as the badges do";
        EXPECT_FALSE(hints[i].title.isEmpty());
        EXPECT_FALSE(hints[i].detail.isEmpty());
        EXPECT_EQ(hints[i].keyIDs.isEmpty(), i == 3);
        EXPECT_EQ(hints[i].spokenLine.has_value(), i != 3);
        for (const QString& key : hints[i].keyIDs)
            EXPECT_TRUE(lightable.contains(key)) << key.toStdString();
        // Spoken and shown texts name this desktop's keys.
        for (const QString& text : {hints[i].caption, hints[i].spokenLine.value_or(QString())}) {
            // For the typing chord the missing spoken line becomes an empty text, which passes
            // these checks.
            EXPECT_FALSE(text.contains(QStringLiteral("option"))) << text.toStdString();
            // U+2325 and U+2318 are the Mac's option and command signs.
            EXPECT_FALSE(text.contains(QChar(0x2325)) || text.contains(QChar(0x2318))) << text.toStdString();
        }
    }
    EXPECT_EQ(&keyboardShortcutHints(), &hints) << "built once";
}

TEST(KeyboardHintController, TheCardSpringsInOnTheNextTurnAndItsPanelGoesAfterTheFade)
{
    test::FakeClock clock;
    YorbKeyboardHintController hint(clock);
    hint.show();
    ASSERT_TRUE(panelIsUp(hint));
    EXPECT_FALSE(hint.state().isPresented()) << "the entry starts from the hidden pose";
    // Advancing by nothing still runs what is due now, which is how the entry gets its own turn
    // after show().
    clock.advance(0ms);
    EXPECT_TRUE(hint.state().isPresented());
    clock.advance(1s);
    EXPECT_NEAR(hint.view()->presence(), 1, 1e-3);

    hint.setHighlight({QStringLiteral("shift"), QStringLiteral("control")}, QStringLiteral("caption"));
    clock.advance(1s);
    EXPECT_NEAR(hint.view()->lightOf(QStringLiteral("shift")), 1, 1e-3);
    // Alt was not in the highlighted set, so its light stays out while Shift's has come fully on.
    EXPECT_NEAR(hint.view()->lightOf(QStringLiteral("option")), 0, 1e-3);
    hint.clearHighlight();
    EXPECT_EQ(hint.state().caption(), QStringLiteral("caption")) << "the caption outlasts the keys";

    hint.hide();
    // The fade is over at 220 ms but the window is still up. It is gone by 220 + 80 = 300 ms, so
    // it never vanishes while the card can be seen.
    clock.advance(220ms);
    EXPECT_NEAR(hint.view()->presence(), 0, 1e-3);
    EXPECT_TRUE(panelIsUp(hint));
    clock.advance(80ms);
    EXPECT_FALSE(panelIsUp(hint));
}

TEST(KeyboardHintController, ShowingAgainClearsTheKeysAndKeepsTheCardUp)
{
    test::FakeClock clock;
    YorbKeyboardHintController hint(clock);
    hint.show();
    clock.advance(1s);
    hint.setHighlight({QStringLiteral("option")}, QStringLiteral("caption"));

    // Shown while shown: cleared and re-placed, no new entry.
    hint.show();
    EXPECT_TRUE(hint.state().isPresented());
    EXPECT_TRUE(hint.state().highlightedKeyIDs().isEmpty());
    EXPECT_EQ(hint.state().caption(), QString());

    // Shown again within the fade: the order-out queued by the hide belongs to the earlier showing.
    hint.hide();
    // Interrupts the fade half way, while the panel is still up.
    clock.advance(100ms);
    hint.show();
    // Runs well past the 300 ms after the hide by which the panel would have gone, so a leftover
    // order-out would be noticed.
    clock.advance(1s);
    EXPECT_TRUE(panelIsUp(hint));
    EXPECT_TRUE(hint.state().isPresented());
    EXPECT_NEAR(hint.view()->presence(), 1, 1e-3);
}

TEST(KeyboardHintPlacement, TheHintSitsAboveTheMiddleOfTheWorkAreaAndBesideTheOpenPanel)
{
    // The whole screen, then its work area, which starts 32 lower.
    const FloatingPlacement::Screen screen{{0, 0, 1280, 1024}, {0, 32, 1280, 992}};
    // Its middle 40 above the middle of the work area.
    const QRect alone(394, 318, 492, 340);
    // Across, (1280 - 492) / 2 = 394. Down, the work area's middle is 32 + 992 / 2 = 528, the
    // hint's is 528 - 40 = 488, and its top 488 - 340 / 2 = 318.
    EXPECT_EQ(YorbKeyboardHintController::frameOn(screen, {}), alone);
    const QRegion panel(608, 34, 664, 620);
    // The hint's usual place, 394 to 886 across, would run into the panel at 608. It moves left
    // until a gap of 8 remains, at x = 108, and keeps its height on the screen.
    EXPECT_EQ(YorbKeyboardHintController::frameOn(screen, panel), QRect(608 - 8 - 492, 318, 492, 340));
}
