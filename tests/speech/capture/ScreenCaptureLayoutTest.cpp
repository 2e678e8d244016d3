/*
 * Checks the geometry and wording behind a screen capture: picture size, display order, labels,
 * the display a region belongs to and the pixels it covers. The functions under test take plain
 * values, so no real screen is needed. Most tests loop over a table whose rows pair an input with
 * its expected result. Frames, pointer and regions are in global points with y running upward,
 * while crops are in pixels counted down from the top row.
 */
#include "speech/capture/ScreenCaptureLayout.h"

#include <gtest/gtest.h>

using kolvi::ScreenCaptureLayout;

TEST(ScreenCaptureLayout, ImageSizes)
{
    struct Case {
        QSizeF points;
        bool atPointSize;
        int maxDimension;
        QSize expected;
    };
    // Without atPointSize the longer side becomes maxDimension, and the other is scaled by the
    // same factor and truncated. For 1512 by 982 at 768 the height is 982 * 768 / 1512 = 498.79,
    // which gives 498.
    const Case cases[] = {
        {{1512, 982}, false, 1568, {1568, 1018}},
        {{1920, 1080}, false, 1568, {1568, 882}},
        {{1280, 1024}, false, 1568, {1568, 1254}},
        {{1280, 800}, false, 1568, {1568, 980}}, // smaller than the limit: scaled up
        {{1080, 1920}, false, 1568, {882, 1568}}, // portrait: the height is the longer side
        {{1000, 1000}, false, 1568, {1568, 1568}},
        {{1512, 982}, false, 768, {768, 498}},
        {{1920, 1080}, false, 768, {768, 432}},
        {{1280, 1024}, false, 768, {768, 614}},
        {{1512, 982}, true, 768, {1512, 982}}, // point size ignores maxDimension
        {{1280, 1024}, true, 1568, {1280, 1024}},
        {{1512.5, 982.9}, true, 768, {1512, 982}}, // truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenCaptureLayout::imageSize(c.points, c.atPointSize, c.maxDimension), c.expected)
            << c.points.width() << "x" << c.points.height() << " atPointSize=" << c.atPointSize
            << " max=" << c.maxDimension;
}

// The result holds indexes into frames, not the frames themselves. With the pointer on the third
// of three displays, 0, 1, 2 becomes 2, 0, 1; when no display holds the pointer, the given order
// stays.
TEST(ScreenCaptureLayout, OrderPutsThePointerDisplayFirstAndKeepsTheRest)
{
    const QRectF a(0, 0, 1920, 1080);
    // Shares the edge x = 1920 with a. A frame owns its left edge but not its right one, so a
    // pointer there can't match both.
    const QRectF b(1920, 56, 1280, 1024);
    const QRectF c(-1280, 0, 1280, 1024);
    struct Case {
        const char* name;
        QList<QRectF> frames;
        QPointF pointer;
        QList<int> expected;
    };
    const Case cases[] = {
        {"one display", {a}, {5000, 5000}, {0}},
        {"pointer on the second", {a, b}, {2000, 500}, {1, 0}},
        {"pointer on the third", {a, b, c}, {-10, 10}, {2, 0, 1}},
        {"pointer on the first", {a, b, c}, {10, 10}, {0, 1, 2}},
        {"pointer on no display", {a, b}, {5000, 5000}, {0, 1}},
        {"pointer on the top edge", {a, b}, {100, 1080}, {0, 1}},
        {"pointer on the shared edge belongs to the right", {a, b}, {1920, 500}, {1, 0}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ScreenCaptureLayout::order(k.frames, k.pointer), k.expected) << k.name;
}

TEST(ScreenCaptureLayout, Labels)
{
    struct Case {
        int position;
        int count;
        bool cursor;
        const char* expected;
    };
    // position counts from 1, and with a count of 1 the cursor flag makes no difference.
    const Case cases[] = {
        {1, 1, true, "user's screen (cursor is here)"},
        {1, 1, false, "user's screen (cursor is here)"},
        {1, 2, true, "screen 1 of 2 \u2014 cursor is on this screen (primary focus)"},
        {2, 2, false, "screen 2 of 2 \u2014 secondary screen"},
        {1, 2, false, "screen 1 of 2 \u2014 secondary screen"},
        {3, 3, false, "screen 3 of 3 \u2014 secondary screen"},
        {10, 12, true, "screen 10 of 12 \u2014 cursor is on this screen (primary focus)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenCaptureLayout::label(c.position, c.count, c.cursor), QString::fromUtf8(c.expected));
}

TEST(ScreenCaptureLayout, RegionTargetIsTheDisplayHoldingTheCentreElseTheFirst)
{
    const QList<QRectF> frames{{0, 0, 1920, 1080}, {1920, 56, 1280, 1024}};
    EXPECT_EQ(ScreenCaptureLayout::regionTarget(frames, QRectF(100, 100, 50, 50)), 0);
    // The centre is x = 1800 + 400 / 2 = 2000 and y = 125, inside the second frame.
    EXPECT_EQ(ScreenCaptureLayout::regionTarget(frames, QRectF(1800, 100, 400, 50)),
              1); // straddles, centre on the right
    EXPECT_EQ(ScreenCaptureLayout::regionTarget(frames, QRectF(-900, -900, 10, 10)), 0); // off every display
    // Without displays there is no index to give, so a caller must check for -1 before indexing.
    EXPECT_EQ(ScreenCaptureLayout::regionTarget({}, QRectF(0, 0, 10, 10)), -1);
}

TEST(ScreenCaptureLayout, RegionCrop)
{
    const QRectF retina(0, 0, 100, 50); // a 2.0 display: 200 by 100 pixels
    const QSize retinaPixels(200, 100);
    const QRectF right(1920, 56, 1280, 1024); // second monitor of the test desktop
    struct Case {
        const char* name;
        QRectF region;
        QRectF frame;
        QSize pixels;
        std::optional<QRect> expected;
    };
    // A region is clipped to the frame, scaled to pixels and flipped. For 3 by 3 points at (10,
    // 10) the scale is 200 / 100 = 2, so x starts at 20 and the top row is (50 - 13) * 2 = 74.
    // Edges round outward: 10.25 to 15.25 becomes 20.5 to 30.5, hence 20 to 31, 11 wide. A side
    // under 4 pixels gives nullopt.
    const Case cases[] = {
        // Global y runs upward: a region at the bottom of the frame is cut from the bottom rows.
        {"bottom left corner", {0, 0, 10, 5}, retina, retinaPixels, QRect(0, 90, 20, 10)},
        {"top right corner", {90, 45, 10, 5}, retina, retinaPixels, QRect(180, 0, 20, 10)},
        {"3 by 3 points is 6 by 6 pixels", {10, 10, 3, 3}, retina, retinaPixels, QRect(20, 74, 6, 6)},
        {"2 by 2 points is exactly the limit", {10, 10, 2, 2}, retina, retinaPixels, QRect(20, 76, 4, 4)},
        {"1 by 1 point is too small", {10, 10, 1, 1}, retina, retinaPixels, std::nullopt},
        {"clipped to the frame", {-50, 40, 100, 100}, retina, retinaPixels, QRect(0, 0, 100, 20)},
        {"clipped to less than 4 pixels", {98.5, 10, 10, 10}, retina, retinaPixels, std::nullopt},
        {"off the frame", {500, 500, 20, 20}, retina, retinaPixels, std::nullopt},
        {"fractional edges widen to whole pixels", {10.25, 10.25, 5, 5}, retina, retinaPixels, QRect(20, 69, 11, 11)},
        {"offset frame", {2000, 980, 100, 100}, right, QSize(1280, 1024), QRect(80, 0, 100, 100)},
        {"straddling into the offset frame", {1800, 500, 400, 100}, right, QSize(1280, 1024), QRect(0, 480, 280, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenCaptureLayout::regionCrop(c.region, c.frame, c.pixels), c.expected) << c.name;
}
