/*
 * Checks how hovering changes what rows and icon buttons look like, and how the hovered row of a
 * list is tracked. Enter and leave events are sent straight to the widgets and time moves only
 * when a test advances its fake clock, so the fades can be read at exact moments. Looks are
 * checked either through the effect's current values or by rendering the view to an image and
 * reading pixels. One test shows a real window, because it sends mouse clicks across the row's
 * width.
 */
#include "panel/kit/HoverTracker.h"
#include "panel/kit/PanelHoverEffect.h"
#include "panel/kit/YorbRailDestinationButton.h"
#include "support/FakeClock.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The events are delivered before the call returns and need neither a visible window nor a real
// pointer. They can live on the stack because sendEvent does not take them over.
void hover(QWidget* view, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(view, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
    }
}

// The view drawn on a transparent ground (the plates are white at low opacity).
QImage picture(QWidget& view)
{
    // Drawing only the widget and its children leaves out the window background, which would
    // otherwise fill the image and hide the plate's alpha.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A grey square in the middle of a larger frame, so a grown square shows beyond its own bounds.
class Square : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(100, 100, 100)); }
};

// A case with a corner radius is a row and has its plate alpha checked; one without is an icon
// button and has its grey checked. The other value of the two is not compared.
struct HoverCase {
    const char* name;
    std::optional<qreal> cornerRadius;
    qreal lift;
    bool hovered;
    int plateAlpha; // at the row's corner, 0..255
    int squareGrey; // the middle of the view
    bool grownBeyond; // the view shows past its own edge
};

class HoverLook : public ::testing::TestWithParam<HoverCase> { };

// A fully hovered plate has opacity 0.07, and 0.07 × 255 is about 18.
INSTANTIATE_TEST_SUITE_P(Panel, HoverLook,
                         ::testing::Values(HoverCase{"rowHovered", 12, 1, true, 18, 100, false},
                                           HoverCase{"rowIdle", 12, 1, false, 0, 100, false},
                                           HoverCase{"iconButtonHovered", std::nullopt, 1.12, true, 0, 156, true},
                                           HoverCase{"iconButtonIdle", std::nullopt, 1.12, false, 0, 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HoverLook, PlateBrightnessAndLiftFollowTheState)
{
    const HoverCase& c = GetParam();
    test::FakeClock clock;
    QWidget frame;
    frame.resize(100, 100);
    // Rows are plain containers that the plate shows behind; icon buttons draw something to brighten.
    QWidget* view = c.cornerRadius ? new QWidget(&frame) : new Square;
    view->setParent(&frame);
    // The view covers 25 to 74 each way. Column 29 is thus just inside its left edge and column 23
    // just outside. A lift of 1.12 makes 50 px into 56, 3 more on each side, which reaches column
    // 22.
    view->setGeometry(25, 25, 50, 50);
    PanelHoverEffect* effect = PanelHoverEffect::attach(view, c.cornerRadius, c.lift, clock);
    hover(view, true);
    // Idle cases are entered and left again part-way, so they prove the look returns to rest
    // rather than that it never changed.
    if (!c.hovered) {
        clock.advance(50ms);
        hover(view, false);
    }
    clock.advance(200ms);
    EXPECT_EQ(effect->isHovering(), c.hovered);

    const QImage image = picture(frame);
    if (c.cornerRadius) {
        EXPECT_NEAR(qAlpha(image.pixel(29, 50)), c.plateAlpha, 2) << "plate";
    } else {
        EXPECT_NEAR(qRed(image.pixel(50, 50)), c.squareGrey, 3) << "brightness";
    }
    EXPECT_EQ(qAlpha(image.pixel(23, 50)) > 0, c.grownBeyond) << "lift";
}

TEST(PanelHoverEffect, LookEasesOutOverAFractionOfASecond)
{
    test::FakeClock clock;
    QWidget row;
    row.resize(60, 30);
    PanelHoverEffect* effect = PanelHoverEffect::attach(&row, 12, 1.01, clock);
    hover(&row, true);
    clock.advance(48ms);
    // After 48 ms the fade is under way but not finished; by 148 ms it must have landed exactly on
    // its end values.
    const qreal partly = effect->look().plateOpacity;
    EXPECT_GT(partly, 0.02);
    EXPECT_LT(partly, 0.07);
    clock.advance(100ms);
    EXPECT_DOUBLE_EQ(effect->look().plateOpacity, 0.07);
    EXPECT_DOUBLE_EQ(effect->look().scale, 1.01);
    // Leaving half-way back fades from where the look got to, never jumping to full first.
    hover(&row, false);
    clock.advance(32ms);
    EXPECT_LT(effect->look().plateOpacity, 0.07);
    clock.advance(150ms);
    EXPECT_DOUBLE_EQ(effect->look().plateOpacity, 0);
    EXPECT_DOUBLE_EQ(effect->look().scale, 1);
}

struct RailCase {
    const char* name;
    bool selected;
    bool hovered;
    int plateAlpha;
    int inkAlpha;
};

class RailRow : public ::testing::TestWithParam<RailCase> { };

// Selection outweighs hover: a selected row keeps the plate alpha of 23 whether or not the pointer
// is on it. Ink is full when either holds, and 191 of 255, about three quarters, when neither
// does.
INSTANTIATE_TEST_SUITE_P(Panel, RailRow,
                         ::testing::Values(RailCase{"selectedIdle", true, false, 23, 255},
                                           RailCase{"selectedHovered", true, true, 23, 255},
                                           RailCase{"hovered", false, true, 13, 255},
                                           RailCase{"idle", false, false, 0, 191}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RailRow, InkAndPlateFollowSelectionAndHover)
{
    const RailCase& c = GetParam();
    test::FakeClock clock;
    YorbRailDestinationButton row(QStringLiteral("Memory"), QStringLiteral("brain"), c.selected, {}, true, clock);
    row.resize(224, row.sizeHint().height());
    if (c.hovered)
        hover(&row, true);
    clock.advance(200ms);
    EXPECT_EQ(row.isHovered(), c.hovered);
    const QImage image = picture(row);
    // Column 200 lies far to the right of the short title, so only the plate is read there.
    EXPECT_NEAR(qAlpha(image.pixel(200, 10)), c.plateAlpha, 2);
    // The brightest pixel of the symbol is the ink at its opacity.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 9; x < 25; ++x)
            ink = std::max(ink, qAlpha(image.pixel(x, y)));
    EXPECT_NEAR(ink, c.inkAlpha, 4);
}

TEST(RailRow, LongTitleIsCutAndTheWholeWidthClicks)
{
    test::FakeClock clock;
    int presses = 0;
    QWidget rail;
    auto* layout = new QHBoxLayout(&rail);
    // Without margins the row gets the rail's whole 224 px, which the width check and the clicks
    // near both ends depend on.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new YorbRailDestinationButton(
        QStringLiteral("A destination whose name is far too long for any rail to show on one line"),
        QStringLiteral("gearshape.fill"), false, [&] { ++presses; }, true, clock);
    layout->addWidget(row);
    rail.resize(224, 40);
    rail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
    EXPECT_EQ(row->width(), 224);
    EXPECT_LE(row->height(), 40);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(220, row->height() / 2));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(3, row->height() / 2));
    EXPECT_EQ(presses, 2);
    // The title is cut only in the drawing; a screen reader still gets all of it.
    EXPECT_EQ(row->accessibleName(), row->title());
    EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
}

TEST(HoverTracker, KeepsTheRowThePointerMovedOnto)
{
    HoverTracker tracker;
    // Declared after the tracker, so the rows are destroyed while it still exists.
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    tracker.track(first.get(), QStringLiteral("a"));
    tracker.track(second.get(), QStringLiteral("b"));

    hover(first.get(), true);
    EXPECT_EQ(tracker.hoveredId(), QStringLiteral("a"));
    // Straight onto the next row: its enter may come before the first row's leave.
    hover(second.get(), true);
    // A late leave from a row that is no longer the hovered one must not clear the newer row's id.
    hover(first.get(), false);
    EXPECT_EQ(tracker.hoveredId(), QStringLiteral("b"));
    hover(second.get(), false);
    EXPECT_TRUE(tracker.hoveredId().isEmpty());

    // A hovered row that goes away (deleted from the list) is no longer hovered.
    hover(second.get(), true);
    // The row is destroyed without a leave event, so the tracker has to notice the deletion
    // itself.
    second.reset();
    EXPECT_TRUE(tracker.hoveredId().isEmpty());
}

} // namespace
