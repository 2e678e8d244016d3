#include "platform/geometry/ClearPlacement.h"

#include <gtest/gtest.h>

using kolvi::ClearPlacement;

namespace {

struct Case {
    const char* name;
    QRectF wanted;
    QList<QRectF> obstacles;
    QRectF expected;
};

const QRectF screen(0, 0, 1280, 1024);

} // namespace

TEST(ClearPlacement, MovesTheLeastDistanceOffWhatIsThereAndStaysInside)
{
    const QList<Case> cases = {
        {"nothing in the way", {470, 30, 340, 76}, {}, {470, 30, 340, 76}},
        {"obstacle elsewhere", {470, 30, 340, 76}, {{0, 500, 200, 200}}, {470, 30, 340, 76}},
        {"pushed inside first", {-20, 1000, 100, 50}, {}, {0, 974, 100, 50}},
        // A panel at the top right: the pill slides left of it, 8 away.
        {"beside the panel", {470, 30, 340, 76}, {{600, 2, 664, 700}}, {252, 30, 340, 76}},
        // No room beside it: below it.
        {"below a wide obstacle", {470, 30, 340, 76}, {{100, 2, 1100, 400}}, {470, 410, 340, 76}},
        {"the nearer side", {500, 100, 100, 20}, {{480, 0, 60, 400}, {400, 0, 80, 400}}, {548, 100, 100, 20}},
        // The screen's edge closes one side: off the first obstacle onto the second, and on past it.
        {"past two side by side", {1150, 100, 100, 20}, {{1130, 0, 150, 400}, {1050, 0, 80, 400}}, {942, 100, 100, 20}},
        {"caption below the one above", {500, 100, 100, 20}, {{480, 60, 200, 48}}, {500, 116, 100, 20}},
        // Every way out is blocked: it stays where it was wanted, inside the screen.
        {"nowhere clear", {470, 30, 340, 76}, {screen}, {470, 30, 340, 76}},
        {"larger than the area", {-10, -10, 1400, 1100}, {}, {0, 0, 1400, 1100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClearPlacement::place(c.wanted, c.obstacles, screen, 8), c.expected);
    }
}
