/*
 * Checks the conversion between Qt's coordinates, where y grows downwards, and global ones, which
 * start at the primary screen's bottom left corner and grow upwards. A table of screen layouts
 * sends each rectangle through fromQt and back through toQt, so the two directions are held to the
 * same numbers. Points have a test of their own, since a rectangle's height takes part in its
 * flip, and the last test covers the edges of contains.
 */
#include "platform/geometry/GlobalCoordinates.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

using kolvi::GlobalCoordinates;

namespace {

struct RectCase {
    const char* name;
    QRectF primaryQt;
    QRectF qt;
    // Its y is the bottom edge: primary bottom minus the Qt rectangle's bottom, so 1280 - (0 +
    // 1024) = 256 for "left of offset primary".
    QRectF global;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in RectCase's namespace.
std::ostream& operator<<(std::ostream& out, const RectCase& c)
{
    return out << c.name;
}

class GlobalCoordinatesRects : public ::testing::TestWithParam<RectCase> { };

} // namespace

TEST_P(GlobalCoordinatesRects, MapsBothWays)
{
    const RectCase& c = GetParam();
    const GlobalCoordinates coordinates(c.primaryQt);
    EXPECT_EQ(coordinates.fromQt(c.qt), c.global);
    EXPECT_EQ(coordinates.toQt(c.global), c.qt);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GlobalCoordinatesRects,
    ::testing::Values(
        RectCase{"primary itself", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        // A shorter screen to the right, top-aligned: its bottom is 56 points above the primary's.
        RectCase{"right, shorter", {0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {1920, 56, 1280, 1024}},
        RectCase{"right, taller", {0, 0, 1280, 1024}, {1280, 0, 1920, 1200}, {1280, -176, 1920, 1200}},
        // A primary that is not at Qt's origin: a monitor to its left and one above it.
        RectCase{"left of offset primary", {1280, 200, 1920, 1080}, {0, 0, 1280, 1024}, {-1280, 256, 1280, 1024}},
        RectCase{"above offset primary", {1280, 200, 1920, 1080}, {1280, -1000, 1600, 1200}, {0, 1080, 1600, 1200}},
        RectCase{"window inside primary", {0, 0, 1920, 1080}, {100, 100, 300, 200}, {100, 780, 300, 200}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must be unique: "right,
        // shorter" becomes "right__shorter".
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(GlobalCoordinates, PointsFlipAroundThePrimaryBottomAndRoundTrip)
{
    const GlobalCoordinates coordinates(QRectF(1280, 200, 1920, 1080));
    EXPECT_EQ(coordinates.fromQt(QPointF(1280, 1280)), QPointF(0, 0)); // bottom left of the primary
    EXPECT_EQ(coordinates.fromQt(QPointF(1280, 200)), QPointF(0, 1080)); // its top left
    EXPECT_EQ(coordinates.fromQt(QPointF(0, 0)), QPointF(-1280, 1280));
    // Halves and quarters are exact in binary, so the trip through (1065.5, 1297.25) loses
    // nothing.
    const QPointF odd(2345.5, -17.25);
    EXPECT_EQ(coordinates.toQt(coordinates.fromQt(odd)), odd);
}

TEST(GlobalCoordinates, ContainsExcludesTheMaximumEdges)
{
    // Spans x from 1920 up to 3200 and y from 56 up to 1080, both ends excluded.
    const QRectF frame(1920, 56, 1280, 1024);
    struct Case {
        QPointF point;
        bool inside;
    };
    const Case cases[] = {
        {{1920, 56}, true}, // minimum corner
        {{3199.9, 1079.9}, true}, // just inside the maximum corner
        {{3200, 500}, false}, // right edge
        {{2500, 1080}, false}, // top edge
        {{1919.99, 500}, false},  {{2500, 55.9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobalCoordinates::contains(frame, c.point), c.inside) << c.point.x() << "," << c.point.y();
}
