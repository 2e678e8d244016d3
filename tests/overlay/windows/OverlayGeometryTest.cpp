/*
 * Pins down the arithmetic behind the overlay with plain numbers, without opening a window: the
 * cursor's flight, where the dot and its bubble go, and the outlines, stroke frames and captions
 * of the marks. Screen frames and the mouse come in global coordinates with y up, while results
 * are local to a screen with y down, so tests of the dot's place flip y before they call. Stroke
 * frames and caption frames also serve as obstacles that a bubble must avoid, which ties the two
 * halves together. The case tables carry the expected values, and each loop feeds them through one
 * function.
 */
#include "overlay/windows/AnnotationGeometry.h"
#include "overlay/windows/CursorFlight.h"
#include "overlay/windows/CursorPlacement.h"

#include <QLineF>
#include <QPainterPathStroker>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace kolvi;

namespace {

// Two screens side by side with their tops aligned, in global coordinates (y up).
const QRectF primaryFrame(0, 0, 1920, 1080);
// With y up the top is y + height: 56 + 1024 = 1080, the same as the primary screen's.
const QRectF secondFrame(1920, 56, 1280, 1024);

// Takes QPointF, to which a QPainterPath element converts, so path elements can be passed as they
// are. A mismatch is recorded without ending the test, and the remaining cases still run.
void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

} // namespace

TEST(CursorFlight, FrameCountFollowsDistanceBetweenItsBounds)
{
    struct Case {
        double distance;
        int frames;
    };
    // Between the bounds there are 3 frames for every 40 points, rounded down: 1000 gives 75, and
    // 1119 gives 83.925, so 83. Below 480 points the count stays at 36, above 1120 at 84.
    for (const Case c : {Case{0, 36}, Case{479, 36}, Case{480, 36}, Case{481, 36}, Case{800, 60}, Case{1000, 75},
                         Case{1119, 83}, Case{1120, 84}, Case{5000, 84}}) {
        EXPECT_EQ(CursorFlight::frameCountFor(c.distance), c.frames) << c.distance;
    }
}

TEST(CursorFlight, BowsUpwardsAndSwellsAtMidFlight)
{
    // A fifth of 400 is just the cap of 80, so the control point is the midpoint (200, 300) moved
    // up to y 220. Halfway along the quadratic curve y is 300/4 + 220/2 + 300/4 = 260. The flight
    // has 36 frames, an even number, so frame 18 is exactly its middle.
    const CursorFlight flight({0, 300}, {400, 300});
    expectNear(flight.control(), {200, 220}); // bow capped at 80 points
    const int frames = flight.frameCount();
    expectNear(flight.positionAt(frames / 2), {200, 260});
    expectNear(flight.positionAt(frames), {400, 300});
    EXPECT_NEAR(flight.scaleAt(frames / 2), 1.3, 1e-9);
    EXPECT_NEAR(flight.scaleAt(frames), 1.0, 1e-9);

    const CursorFlight shortHop({0, 0}, {100, 0});
    expectNear(shortHop.control(), {50, -20}); // a fifth of the distance

    // With no distance the flight still lasts the minimum number of frames, and it must end on its
    // own point at normal size.
    const CursorFlight standingStill({50, 50}, {50, 50});
    EXPECT_EQ(standingStill.frameCount(), 36);
    expectNear(standingStill.positionAt(36), {50, 50});
    EXPECT_NEAR(standingStill.scaleAt(36), 1.0, 1e-9);
}

TEST(CursorPlacement, FollowingKeepsTheDotInsideTheScreen)
{
    const CursorPlacement primary(primaryFrame);
    struct Case {
        QPointF mouseLocal;
        QPointF dot;
    };
    // The dot goes 35 right of and 25 below the mouse, then is held inside the screen. (1915, 5)
    // gives (1950, 30), pulled back to x 1900; (-30, 1079) gives (5, 1104), pulled to (20, 1060).
    // At the top the bound is 30 rather than 20: (0, 0) gives y 25, which becomes 30.
    for (const Case c : {Case{{100, 100}, {135, 125}}, Case{{1915, 5}, {1900, 30}}, Case{{-30, 1079}, {20, 1060}},
                         Case{{0, 0}, {35, 30}}}) {
        // Turns y over: the primary screen's top is at global y 1080.
        const QPointF global(c.mouseLocal.x(), 1080 - c.mouseLocal.y());
        expectNear(primary.followPosition(global), c.dot);
    }
}

TEST(CursorPlacement, PointingStaysTwentyPointsInsideEveryEdge)
{
    const CursorPlacement second(secondFrame);
    struct Case {
        QPointF targetLocal;
        QPointF destination;
    };
    // A target is pointed at from 8 right and 12 below, then clamped: (5, 5) gives (13, 17), which
    // becomes (20, 20), and (1265, 10) gives (1273, 22), where only x is pulled back to 1260.
    for (const Case c : {Case{{500, 400}, {508, 412}}, Case{{5, 5}, {20, 20}}, Case{{1279, 1023}, {1260, 1004}},
                         Case{{1265, 10}, {1260, 22}}}) {
        // This screen starts at x 1920 and its top is at 56 + 1024, so both offsets enter the
        // conversion.
        const QPointF global(1920 + c.targetLocal.x(), 56 + 1024 - c.targetLocal.y());
        expectNear(second.pointingDestination(global), c.destination);
    }
}

TEST(CursorPlacement, TheBubbleSitsBelowAndRightOfTheDotClearOfItsRing)
{
    const QPointF dot(100, 100);
    // Width and height vary because bubbleCentre() returns the middle: the centre has to move with
    // the size for the near corner to stay where it is.
    for (const QSizeF size : {QSizeF(30, 22), QSizeF(80, 22), QSizeF(400, 22), QSizeF(120, 40)}) {
        SCOPED_TRACE(size.width());
        const QPointF centre = CursorPlacement::bubbleCentre(dot, size);
        const QRectF bubble(centre - QPointF(size.width() / 2, size.height() / 2), size);
        // Its nearest point to the dot is its top-left corner: just outside the widest ring and its line.
        EXPECT_GT(bubble.left(), dot.x());
        EXPECT_GT(bubble.top(), dot.y());
        const double nearest = QLineF(dot, bubble.topLeft()).length();
        EXPECT_GT(nearest, CursorPlacement::widestRingRadius + 1);
        EXPECT_LT(nearest, CursorPlacement::widestRingRadius + 10) << "it still reads as the dot's label";
    }
}

TEST(CursorPlacement, TheBubbleTurnsToTheSideWhereTheScreenHasRoomAndKeepsOffTheCaptions)
{
    const QSizeF screen(1280, 1024);
    const QSizeF size(140, 22);
    // The same distance along x and y puts the bubble's near corner on the diagonal, 4 points
    // beyond the widest ring: two equal sides of d / sqrt(2) make a diagonal of d.
    const double corner = (CursorPlacement::widestRingRadius + 4) / std::numbers::sqrt2;
    struct Case {
        const char* name;
        QPointF dot;
        QList<QRectF> captions;
        QPointF topLeft;
    };
    // Each axis turns on its own. From x 1200 a bubble 140 wide would end past 1280, so it goes
    // left of the dot and its right edge takes the corner distance. In the caption case the
    // caption ends at y 80 + 24 = 104 and the bubble starts at 108, a gap of 4, with its x
    // unchanged.
    const QList<Case> cases = {
        {"room below and right", {100, 100}, {}, {100 + corner, 100 + corner}},
        {"by the right edge", {1200, 100}, {}, {1200 - corner - 140, 100 + corner}},
        {"by the bottom edge", {100, 1000}, {}, {100 + corner, 1000 - corner - 22}},
        {"in the bottom-right corner", {1260, 1004}, {}, {1260 - corner - 140, 1004 - corner - 22}},
        // A caption of an earlier answer where the bubble would go: it moves just below that one.
        {"a caption in the way", {168, 52}, {{150, 80, 140, 24}}, {168 + corner, 108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF frame = CursorPlacement::bubbleFrame(c.dot, size, screen, c.captions);
        EXPECT_NEAR(frame.left(), c.topLeft.x(), 1e-9);
        EXPECT_NEAR(frame.top(), c.topLeft.y(), 1e-9);
        EXPECT_EQ(frame.size(), size);
    }
}

TEST(AnnotationGeometry, StrokeFramesCoverEachMarksLineAndLeaveABoxsInsideFree)
{
    using A = ScreenAnnotation;
    // How far the frames extend from the line on either side.
    const double reach = 4;
    struct Case {
        const char* name;
        A::Kind kind;
        QPointF free; // a point well off the line that no frame may cover
    };
    // The free points lie within the marks' bounding rectangles, so one rectangle around a whole
    // mark would fail. At x 400 the slanted arrow is at y 325, far from the free point's 150.
    const QList<Case> cases = {
        {"box", A::Box{{100, 100, 400, 200}}, QPointF(300, 200)},
        {"oval", A::Oval{{100, 100, 400, 200}}, QPointF(300, 200)},
        {"slanted arrow", A::Arrow{QPointF(100, 100), QPointF(500, 400)}, QPointF(400, 150)},
        {"path", A::Path{{{10, 10}, {300, 40}, {320, 400}}}, QPointF(150, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QRectF> frames = AnnotationGeometry::strokeFrames(c.kind, reach);
        const QPainterPath line = AnnotationGeometry::outline(c.kind);
        // 401 samples spread evenly along the line, both ends included; an arrow's outline
        // includes its barbs.
        for (int i = 0; i <= 400; ++i) {
            const QPointF point = line.pointAtPercent(i / 400.0);
            EXPECT_TRUE(
                std::any_of(frames.begin(), frames.end(), [&](const QRectF& frame) { return frame.contains(point); }))
                << point.x() << "," << point.y();
        }
        EXPECT_FALSE(
            std::any_of(frames.begin(), frames.end(), [&](const QRectF& frame) { return frame.contains(c.free); }));
    }
}

TEST(CursorPlacement, TheBubbleKeepsOffTheLineOfAnEarlierAnswersBox)
{
    // The dot just above a box's top edge: the bubble that would lie across the edge moves the
    // least distance clear of it, into the box, and stays the dot's label.
    const QRectF box(100, 100, 400, 200);
    // The obstacles are strips along the edges, not the box as a whole. That leaves the inside
    // open to the bubble, which the last two checks expect it to use.
    const QList<QRectF> lines = AnnotationGeometry::strokeFrames(ScreenAnnotation::Box{box}, 4);
    const QPointF dot(200, 60);
    const QRectF bubble = CursorPlacement::bubbleFrame(dot, QSizeF(140, 22), QSizeF(1280, 1024), lines);
    for (const QRectF& line : lines)
        EXPECT_FALSE(bubble.intersects(line));
    EXPECT_TRUE(box.contains(bubble));
    EXPECT_LT(bubble.top() - box.top(), 20);
}

TEST(CursorPlacement, ScreensTakeTargetsAndTheMouseByTheirFrames)
{
    const CursorPlacement primary(primaryFrame);
    const CursorPlacement second(secondFrame);
    // The primary frame's centre is (960, 540), left of the second screen's start at 1920, so just
    // one screen takes it.
    EXPECT_TRUE(primary.takesTarget(primaryFrame));
    EXPECT_FALSE(second.takesTarget(primaryFrame));
    EXPECT_TRUE(second.takesTarget(QRectF(2000, 100, 200, 200))); // centre inside
    // Within 4 points of the shared edge the mouse is on both screens.
    EXPECT_TRUE(primary.isUnderMouse({1921, 500}));
    // The second screen starts at x 1920: 1917 is 3 points outside and still counts, 1915 is 5
    // outside and does not.
    EXPECT_TRUE(second.isUnderMouse({1917, 500}));
    EXPECT_FALSE(second.isUnderMouse({1915, 500}));
}

TEST(AnnotationGeometry, BoxCornerRadius)
{
    // The radius is 0.22 of the shorter side, at most 9: 20 gives 4.4, and 41 gives 9.02, cut to
    // 9. A side of 0 gives a radius of 0.
    struct Case {
        QSizeF size;
        double radius;
    };
    for (const Case c :
         {Case{{0, 50}, 0}, Case{{100, 0}, 0}, Case{{100, 20}, 4.4}, Case{{41, 41}, 9}, Case{{400, 300}, 9}})
        EXPECT_NEAR(AnnotationGeometry::cornerRadius(c.size), c.radius, 1e-9)
            << c.size.width() << "x" << c.size.height();
}

TEST(AnnotationGeometry, OnePointArrowTailGoesAwayFromTheNearEdges)
{
    struct Case {
        QPointF end;
        QPointF tail;
    };
    // An arrow without a tail gets one 64 points up and left of its end. An end near the left or
    // top edge turns that axis round: (50, 300) goes right to 114 but still up to 236, and a y of
    // 89 already counts as near.
    for (const Case c : {Case{{50, 50}, {114, 114}}, Case{{500, 300}, {436, 236}}, Case{{50, 300}, {114, 236}},
                         Case{{500, 89}, {436, 153}}}) {
        expectNear(AnnotationGeometry::arrowTail({std::nullopt, c.end}), c.tail);
    }
    // A tail that was given is returned unchanged, even close to a corner.
    expectNear(AnnotationGeometry::arrowTail({QPointF(1, 2), {500, 300}}), {1, 2});
}

TEST(AnnotationGeometry, ABoxOrOvalCaptionSitsAboveItOrBelowNearTheTop)
{
    const QSizeF container(1920, 1080);
    const QSizeF caption(100, 24);
    using A = ScreenAnnotation;
    struct Case {
        const char* name;
        A::Kind kind;
        QPointF centre;
    };
    // Above, the centre is half the caption and a gap of 4 over the box: 400 - 12 - 4 = 384. A top
    // at 32 just leaves room (centre 16), a top at 20 does not, so the caption goes below: 120 +
    // 16 = 136. Sideways the centre stays 70 from either edge. An empty path has no point to sit
    // by, and its caption ends up in the top-left corner.
    const QList<Case> cases = {
        {"box above", A::Box{{800, 400, 200, 100}}, {900, 384}},
        {"box near top goes below", A::Box{{800, 20, 200, 100}}, {900, 136}},
        {"box 32 below top stays above", A::Box{{800, 32, 200, 100}}, {900, 16}},
        {"oval near left edge", A::Oval{{10, 400, 20, 20}}, {70, 384}},
        {"box near right edge", A::Box{{1900, 400, 10, 10}}, {1850, 384}},
        {"empty path", A::Path{}, {70, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(AnnotationGeometry::captionCentre(c.kind, container, caption), c.centre);
    }
    // A container narrower than two insets would centre every caption at 70, and cut this one: it
    // stays on the screen from its left edge instead.
    EXPECT_DOUBLE_EQ(AnnotationGeometry::captionCentre(A::Box{{10, 100, 20, 20}}, QSizeF(100, 500), caption).x(),
                     AnnotationGeometry::captionMargin + caption.width() / 2);
}

TEST(AnnotationGeometry, AnArrowsOrPathsCaptionSitsBeyondItsHeadOffTheLine)
{
    const QSizeF container(1920, 1080);
    const QSizeF caption(110, 24);
    using A = ScreenAnnotation;
    struct Case {
        const char* name;
        A::Kind kind;
        QPointF head;
    };
    const QList<Case> cases = {
        {"up and right", A::Arrow{QPointF(300, 900), {650, 620}}, {650, 620}},
        {"down and left", A::Arrow{QPointF(900, 300), {600, 700}}, {600, 700}},
        {"flat to the right", A::Arrow{QPointF(400, 500), {800, 500}}, {800, 500}},
        {"straight up", A::Arrow{QPointF(500, 800), {500, 400}}, {500, 400}},
        {"one-point arrow", A::Arrow{std::nullopt, {500, 300}}, {500, 300}},
        {"path", A::Path{{{900, 800}, {1100, 760}, {1300, 900}}}, {1300, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF centre = AnnotationGeometry::captionCentre(c.kind, container, caption);
        const QRectF box(centre - QPointF(caption.width() / 2, caption.height() / 2), caption);
        // The traced line with its glow stays outside the caption...
        QPainterPathStroker stroke;
        stroke.setWidth(8);
        stroke.setCapStyle(Qt::RoundCap);
        EXPECT_FALSE(stroke.createStroke(AnnotationGeometry::outline(c.kind)).intersects(box));
        // ...which sits at the head it names.
        const QPointF nearest(std::clamp(c.head.x(), box.left(), box.right()),
                              std::clamp(c.head.y(), box.top(), box.bottom()));
        EXPECT_LE(QLineF(c.head, nearest).length(), AnnotationGeometry::captionTailGap + 1);
    }
}

TEST(AnnotationGeometry, EveryCaptionIsWhollyOnTheScreenAndClearOfTheOnesBefore)
{
    const QSizeF container(1280, 1024);
    const QRectF screen(QPointF(), container);
    using A = ScreenAnnotation;
    const QSizeF wide(400, 24);
    const QSizeF small(90, 24);
    // Order matters: a caption gives way to those listed before it. The wide one, centred over its
    // box at x 1230, would reach 1430 on a screen 1280 wide; the two boxes at nearly the same
    // place would have overlapping captions.
    const QList<std::pair<A::Kind, QSizeF>> captions = {
        {A::Box{{1200, 500, 60, 40}}, wide}, // a long caption by the right edge
        {A::Arrow{QPointF(1100, 900), {1270, 1015}}, small}, // into the bottom-right corner
        {A::Box{{100, 100, 300, 100}}, small},
        {A::Box{{120, 110, 300, 100}}, small}, // the same place, a little lower
        {A::Oval{{600, 600, 80, 80}}, QSizeF()}, // no caption
    };
    const QList<QRectF> frames = AnnotationGeometry::captionFrames(captions, container);
    ASSERT_EQ(frames.size(), captions.size());
    for (qsizetype i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].size(), captions[i].second);
        EXPECT_TRUE(screen.contains(frames[i]));
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(frames[i].intersects(frames[j]));
    }
    // A mark without a caption still has its entry, so frames and marks share their indexes.
    EXPECT_TRUE(frames[4].isEmpty());
    // The one that came first keeps its place above its box.
    EXPECT_EQ(frames[2].center(), QPointF(250, 84));
}

TEST(AnnotationGeometry, ArrowIsShaftThenTwoOpenBarbs)
{
    const QPainterPath path = AnnotationGeometry::arrowPath({0, 0}, {100, 0});
    // Three strokes, each a move and a line: the shaft, then one barb after the other. The moves
    // at 2 and 4 keep the head open instead of joining the barbs into a triangle.
    ASSERT_EQ(path.elementCount(), 6);
    // Barbs are 15 long and lean back from the tip by a seventh of pi, which puts their ends at
    // about (86.5, 6.5) and (86.5, -6.5).
    const double dx = 15 * std::cos(std::numbers::pi / 7);
    const double dy = 15 * std::sin(std::numbers::pi / 7);
    expectNear(path.elementAt(1), {100, 0});
    expectNear(path.elementAt(3), {100 - dx, dy});
    expectNear(path.elementAt(5), {100 - dx, -dy});
    EXPECT_TRUE(path.elementAt(2).isMoveTo());
    EXPECT_TRUE(path.elementAt(4).isMoveTo());
}

TEST(AnnotationGeometry, TraceDrawsTheShaftBeforeTheHead)
{
    const QPainterPath arrow = AnnotationGeometry::arrowPath({0, 0}, {100, 0}); // 100 + 15 + 15 long
    // Trimming goes by length along the path: half of 130 is 65, still on the flat shaft, so the
    // height is 0.
    const QRectF half = AnnotationGeometry::trimmed(arrow, 0.5).boundingRect();
    EXPECT_NEAR(half.right(), 65, 1e-6);
    EXPECT_NEAR(half.height(), 0, 1e-6);
    EXPECT_TRUE(AnnotationGeometry::trimmed(arrow, 0).isEmpty());
    EXPECT_NEAR(AnnotationGeometry::trimmed(arrow, 1).boundingRect().height(), arrow.boundingRect().height(), 1e-6);
    // A path of one point draws nothing.
    EXPECT_TRUE(AnnotationGeometry::outline(ScreenAnnotation::Path{{{5, 5}}}).boundingRect().isNull());
}
