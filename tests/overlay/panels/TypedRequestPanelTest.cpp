/*
 * Drives the typed request panel from its sizing and placement functions up to the controller with
 * a live Qt window. Key events go into the text field, the controller sends, hides or keeps its
 * state, and the tests read back the draft, the reply, the window frame and the submitted texts.
 * The clock, the mouse position and the X11 focus are fakes held by the fixture. panel() is null
 * until a showing is let through, so a test calls show before it touches the window or its view.
 * Placement is checked in global coordinates, where y grows upwards and an origin is a bottom left
 * corner.
 */
#include "overlay/panels/TextInputDragBar.h"
#include "overlay/panels/TextInputField.h"
#include "overlay/panels/TextInputPanelPlacement.h"
#include "overlay/panels/YorbTextInputPanelController.h"
#include "overlay/panels/YorbTextInputView.h"
#include "overlay/panels/YorbTextInputWindow.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11InputFocus.h"
#include "support/FakeClock.h"
#include "ui/CoveredArea.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using Screen = TextInputPanelPlacement::Screen;

namespace {

TEST(TextInputField, GrowsFromOneToSixLines)
{
    // A line height that is not whole pins the rounding: one line of 19.5 gives 20 and five lines
    // of 97.5 give 98. Zero lines count as one, so an empty field keeps its height, and 7 or 40
    // lines stay at the six-line height of 6 * 19.5 = 117.
    const qreal line = 19.5;
    struct Case {
        int lines;
        int height;
    };
    for (const Case c : {Case{0, 20}, Case{1, 20}, Case{2, 39}, Case{5, 98}, Case{6, 117}, Case{7, 117}, Case{40, 117}})
        EXPECT_EQ(TextInputField::heightFor(c.lines, line), c.height) << c.lines << " lines";
}

TEST(TextInputField, IsNamedByItsPlaceholderForAScreenReader)
{
    TextInputField field;
    // Qt's accessibility cache owns the returned interface, so the test must not delete it. No
    // accessible name is set here, so the text has to come from the field itself.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Ask Kolvi…"));
}

TEST(TextInputPanelPlacement, FirstShowingFollowsThePointersScreen)
{
    // Global coordinates: a 1920 by 1080 screen with a 1280 by 1024 one to its right, bottoms aligned.
    const QList<Screen> screens{{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}},
                                {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
    const QSizeF panel(620, 60);
    // Centred across the screen: (1920 - 620) / 2 = 650. The bottom edge lies at 62 percent of the
    // full height, 669.6, and not of the shorter visible frame.
    EXPECT_EQ(TextInputPanelPlacement::defaultOrigin(panel, {100, 100}, screens, screens[0]),
              QPointF(650, 1080 * 0.62));
    // The pointer decides even though the main screen passed in is the first one. The centring
    // offset is (1280 - 620) / 2 = 330, added to the screen's own left edge at 1920.
    EXPECT_EQ(TextInputPanelPlacement::defaultOrigin(panel, {2000, 500}, screens, screens[0]),
              QPointF(1920 + 330, 1024 * 0.62));
    // Off every screen: the main one.
    EXPECT_EQ(TextInputPanelPlacement::defaultOrigin(panel, {-50, 5000}, screens, screens[1]),
              QPointF(1920 + 330, 1024 * 0.62));
    // With no screens and no main screen there is nothing to place the panel on, so the result is
    // an empty optional and not a made-up point.
    EXPECT_FALSE(TextInputPanelPlacement::defaultOrigin(panel, {0, 0}, {}, std::nullopt));
}

TEST(TextInputPanelPlacement, RememberedPlaceIsPulledInsideAVisibleFrame)
{
    // The visible frame spans y 40 to 1050, leaving 40 points at the bottom and 30 at the top of
    // the full frame. A 620 by 60 panel therefore fits with x from 0 to 1300 and y from 40 to 990.
    const QList<Screen> screens{{{0, 0, 1920, 1080}, {0, 40, 1920, 1010}}};
    const auto pulled = [&](QRectF frame, QPointF mouse = {10, 10}) {
        return TextInputPanelPlacement::pulledOntoScreen(frame, mouse, screens, screens[0]);
    };
    EXPECT_EQ(pulled({100, 500, 620, 60}), QPointF(100, 500));
    // Both axes are limited separately: x falls from 1800 to 1920 - 620 = 1300, and y from 1040 to
    // 1050 - 60 = 990.
    EXPECT_EQ(pulled({1800, 1040, 620, 60}), QPointF(1300, 990));
    EXPECT_EQ(pulled({-100, 0, 620, 60}), QPointF(0, 40));
    // On a screen that has since gone: onto the screen under the mouse, inside its visible frame.
    EXPECT_EQ(pulled({3000, 2000, 620, 60}), QPointF(1300, 990));
    // Larger than the visible frame: the top and right edges win.
    EXPECT_EQ(pulled({0, 0, 2000, 1200}), QPointF(-80, -150));
    // Without any screen there is no frame to pull towards, so the remembered origin comes back
    // unchanged.
    EXPECT_EQ(TextInputPanelPlacement::pulledOntoScreen({5, 6, 620, 60}, {}, {}, std::nullopt), QPointF(5, 6));
}

// Records where the keyboard is handed back to.
class FakeInputFocus : public X11InputFocus {
public:
    // Stands for the window that has the keyboard before the panel opens. Tests change it while
    // the panel is up to imitate the focus moving.
    quint64 focused = 42;
    QList<quint64> handedTo;
    quint64 focusedWindow() override { return focused; }
    void focusWindow(quint64 window) override { handedTo.append(window); }
};

// Holds one controller wired to fakes that a test can change at any moment. The callbacks capture
// the fixture and read its fields when called, so a new value of mayOpen or pointer takes effect
// without rebuilding the panel.
class TypedPanelTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    bool mayOpen = true;
    QStringList submitted;
    QPointF pointer = screenFrame().center();
    std::shared_ptr<FakeInputFocus> focus = std::make_shared<FakeInputFocus>();
    // Declared after the fields its callbacks use: members are built in this order and destroyed
    // in reverse, so the controller never outlives them.
    YorbTextInputPanelController panel{[this](const QString& text) { submitted.append(text); },
                                       [this] { return mayOpen; },
                                       {clock, [this] { return pointer; }, focus}};

    static QRectF screenFrame() { return GlobalCoordinates::current().frameOf(QGuiApplication::primaryScreen()); }
    // Converts from Qt's coordinates, where y grows downwards, to the global ones that the pointer
    // and the stored origin use. It dereferences the window, so a showing must have been let
    // through first.
    QRectF panelFrame() const { return GlobalCoordinates::current().fromQt(QRectF(panel.panel()->geometry())); }
    TextInputField* field() const { return panel.view()->field(); }
    void type(const QString& text) { QTest::keyClicks(field(), text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(field(), key, modifiers);
    }
};

TEST_F(TypedPanelTest, ReturnSendsTheTrimmedRequestAndEmptiesTheDraft)
{
    // The reply is set before the showing so that the test can tell that sending clears it along
    // with the draft.
    panel.setReplyText(QStringLiteral("An earlier answer"));
    panel.show(false);
    ASSERT_TRUE(panel.isVisible());
    type(QStringLiteral("  what is this?  "));
    EXPECT_EQ(panel.draftText(), "  what is this?  ");
    press(Qt::Key_Return);
    // The spaces are cut from the sent text only; the draft read two lines earlier still has them.
    EXPECT_EQ(submitted, QStringList{"what is this?"});
    EXPECT_EQ(panel.draftText(), "");
    EXPECT_FALSE(panel.replyText());
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(TypedPanelTest, OnlySpacesAndLineBreaksAreNotSent)
{
    panel.show(false);
    type(QStringLiteral("   "));
    // Shift+Return puts a line break into the draft, so the plain Return that follows meets
    // whitespace of both kinds.
    press(Qt::Key_Return, Qt::ShiftModifier);
    press(Qt::Key_Return);
    EXPECT_TRUE(submitted.isEmpty());
    EXPECT_TRUE(panel.isVisible());
    // A refused send leaves the text as it was typed, neither trimmed nor cleared, and the panel
    // stays up.
    EXPECT_EQ(field()->toPlainText(), "   \n");
}

TEST_F(TypedPanelTest, ShiftReturnBreaksTheLineAndTheFieldGrows)
{
    panel.show(false);
    // Both heights are taken before typing, since the check below compares growth and not absolute
    // sizes.
    const int oneLine = field()->height();
    const int panelHeight = panel.panel()->height();
    type(QStringLiteral("first"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("second"));
    EXPECT_TRUE(submitted.isEmpty());
    EXPECT_EQ(field()->toPlainText(), "first\nsecond");
    EXPECT_GT(field()->height(), oneLine);
    // The panel must grow by exactly as much as the field. A smaller change would clip the text, a
    // larger one would leave a gap.
    EXPECT_EQ(panel.panel()->height() - panelHeight, field()->height() - oneLine);
    press(Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"first\nsecond"});
}

TEST_F(TypedPanelTest, DismissKeepsTheDraftButDropsTheReply)
{
    panel.setReplyText(QStringLiteral("Written reply"));
    panel.show(true);
    type(QStringLiteral("half a thought"));
    // Escape dismisses the panel, which differs from calling hide(): the reply is dropped here,
    // while hide() keeps it.
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.replyText());
    panel.show(false);
    EXPECT_EQ(field()->toPlainText(), "half a thought");
    // The drag bar comes with a reply, so its absence shows that the second showing was built
    // without the old one.
    EXPECT_EQ(panel.view()->dragBar(), nullptr);
}

TEST_F(TypedPanelTest, HidingByTheChordKeepsTheReplyForTheNextShowing)
{
    panel.setReplyText(QStringLiteral("Written reply"));
    panel.show(true);
    panel.hide();
    EXPECT_FALSE(panel.isVisible());
    panel.show(false);
    ASSERT_NE(panel.view()->replyLabel(), nullptr);
    EXPECT_EQ(panel.view()->replyLabel()->text(), "Written reply");
    EXPECT_NE(panel.view()->dragBar(), nullptr);
}

TEST_F(TypedPanelTest, AnUnforcedShowingAsksTheOpenRuleAForcedOneDoesNot)
{
    mayOpen = false;
    panel.show(false);
    // A refused showing does not even create the window, hence null and not a hidden panel.
    EXPECT_EQ(panel.panel(), nullptr);
    panel.setReplyText(QString());
    panel.show(true);
    ASSERT_TRUE(panel.isVisible());
    // An empty reply shows no reply section and no drag bar.
    EXPECT_EQ(panel.view()->dragBar(), nullptr);
    EXPECT_GE(panel.panel()->height(), YorbTextInputPanelController::minimumHeight);
    panel.hide();
    // The forced showing gave no lasting permission: the rule is asked again, and the existing
    // window stays hidden.
    panel.show(false);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(TypedPanelTest, FirstShowingIsCentredWithItsBottomAt62PercentAndNeverBelow60High)
{
    panel.show(false);
    const QRectF screen = screenFrame();
    EXPECT_EQ(panelFrame().x(), screen.x() + (screen.width() - YorbTextInputPanelController::panelWidth) / 2);
    // A window's geometry is in whole pixels while 62 percent of the height may not be, so one
    // pixel of difference is allowed.
    EXPECT_NEAR(panelFrame().y(), screen.y() + screen.height() * 0.62, 1);
    EXPECT_GE(panel.panel()->height(), YorbTextInputPanelController::minimumHeight);
    EXPECT_EQ(panel.panel()->width(), YorbTextInputPanelController::panelWidth);
}

TEST_F(TypedPanelTest, TheCardOpensClearOfTheOpenPanel)
{
    panel.show(false);
    // The usual place is measured first, so the covering frame is sure to lie over it whatever the
    // size of the test screen.
    const QRect usual = panel.panel()->geometry();
    panel.hide();
    // The panel shown where the card would go.
    QObject openPanel;
    const QRect covering = usual.adjusted(-40, -40, 40, 40);
    CoveredArea::shared().setFrame(&openPanel, covering);
    // The covered area is shared by the whole process and keyed by this object's address. The
    // guard withdraws the frame even when a check fails, and runs before openPanel is destroyed
    // because it was declared later.
    const auto closePanel = qScopeGuard([&] { CoveredArea::shared().setFrame(&openPanel, QRect()); });
    panel.show(false);
    const QRect frame = panel.panel()->geometry();
    EXPECT_FALSE(frame.intersects(covering)) << frame.x() << "," << frame.y();
    EXPECT_TRUE(panel.panel()->screen()->geometry().contains(frame));
}

TEST_F(TypedPanelTest, ADraggedPanelReopensWhereItWasDropped)
{
    panel.setReplyText(QStringLiteral("Drag me"));
    panel.show(true);
    const QPointF start = panelFrame().topLeft();
    panel.beginDrag();
    // Global coordinates, so this is 60 to the left and 80 down. The panel must move by the same
    // amount from where it stood when the drag began.
    pointer += QPointF(-60, -80);
    panel.moveDrag();
    EXPECT_EQ(panelFrame().topLeft(), start + QPointF(-60, -80));
    panel.endDrag();
    ASSERT_TRUE(panel.userChosenOrigin());
    EXPECT_EQ(*panel.userChosenOrigin(), start + QPointF(-60, -80));
    press(Qt::Key_Escape);
    // The pointer moves on after the drop, so the next showing has to use the stored origin and
    // not the pointer.
    pointer = screenFrame().center() + QPointF(200, 0);
    panel.show(false);
    EXPECT_EQ(panelFrame().topLeft(), start + QPointF(-60, -80));
}

TEST_F(TypedPanelTest, TheKeyboardGoesBackToTheWindowItCameFrom)
{
    panel.show(false);
    // Makes the panel Qt's active window, as it would be while the user types.
    QApplication::setActiveWindow(panel.panel());
    focus->focused = 7; // the panel's own window now
    panel.show(false); // already up: the window it came from stays remembered
    type(QStringLiteral("go"));
    press(Qt::Key_Return);
    // Window 42 had the keyboard at the first showing. Had the second show recorded the focus
    // again, 7 would be handed the keyboard, which is the panel itself. One entry also proves that
    // it is handed back once.
    EXPECT_EQ(focus->handedTo, QList<quint64>{42});
}

} // namespace

// Paints the view onto a black image and samples single pixels, so the result does not depend on a
// real desktop. The check applies to the look without compositing, which is why that is asserted
// first.
TEST_F(TypedPanelTest, WithoutACompositorTheCardsPlateAndRimStandOutOnABlackDesktop)
{
    ASSERT_FALSE(CompositorProbe::isCompositing());
    panel.show(false);
    YorbTextInputView& view = *panel.view();
    QImage desktop(view.size(), QImage::Format_RGB32);
    desktop.fill(Qt::black);
    view.render(&desktop);
    const QRectF card = view.cardRect();
    const auto lightness = [&](QPointF at) { return desktop.pixelColor(at.toPoint()).lightness(); };
    // The plate below the sheen, and the rim halfway down the card's left edge.
    const int plate = lightness({card.center().x(), card.bottom() - 4});
    const int rim = lightness({card.left(), card.center().y()});
    // Lightness runs from 0 to 255 and the desktop is 0. The plate must reach 28 to be seen
    // against it, and the rim must be 40 lighter still to mark the edge.
    EXPECT_GE(plate, 28);
    EXPECT_GE(rim - plate, 40);
}
