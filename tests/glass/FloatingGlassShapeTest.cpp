#include "glass/FloatingGlassShape.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct CaretCase {
    const char* name;
    qreal width;
    qreal offset;
    qreal expectedTipX;
};

class CaretPlacement : public ::testing::TestWithParam<CaretCase> { };

// The panel is 664 px wide; the tip keeps 22 (corner) + 10 (half caret) + 2 px from either edge.
INSTANTIATE_TEST_SUITE_P(Panel, CaretPlacement,
                         ::testing::Values(CaretCase{"centredAtZeroOffset", 664, 0, 332},
                                           CaretCase{"followsTheOffset", 664, 120, 452},
                                           CaretCase{"followsANegativeOffset", 664, -200, 132},
                                           CaretCase{"pinnedAtTheRightClamp", 664, 1000, 630},
                                           CaretCase{"pinnedAtTheLeftClamp", 664, -1000, 34},
                                           CaretCase{"exactlyAtTheClamp", 664, 298, 630},
                                           CaretCase{"tooNarrowStaysCentred", 60, 25, 30},
                                           CaretCase{"tooNarrowIgnoresNegative", 60, -25, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CaretPlacement, TipLiesWhereTheOffsetAllows)
{
    const CaretCase& c = GetParam();
    FloatingGlassShape shape;
    shape.caretOffsetX = c.offset;
    const QRectF rect(0, 0, c.width, 400);
    EXPECT_DOUBLE_EQ(shape.caretTipX(rect), c.expectedTipX);

    // The outline itself has its caret there: filled just under the tip, empty beside it.
    const QPainterPath path = shape.path(rect);
    EXPECT_TRUE(path.contains(QPointF(c.expectedTipX, 5)));
    if (c.width > 100) {
        EXPECT_FALSE(path.contains(QPointF(c.expectedTipX - 12, 5)));
        EXPECT_FALSE(path.contains(QPointF(c.expectedTipX + 12, 5)));
    }
    // The rounded tip reaches close to the top of the rectangle, never above it.
    EXPECT_GE(path.boundingRect().top(), -0.01);
    EXPECT_LT(path.boundingRect().top(), 3);
}

TEST(FloatingGlassShape, NoRoomForABodyGivesAnEmptyOutline)
{
    FloatingGlassShape shape;
    for (const QRectF rect : {QRectF(0, 0, 300, 9), QRectF(0, 0, 300, 4), QRectF(0, 0, 0, 200), QRectF(0, 0, -5, 200)})
        EXPECT_TRUE(shape.path(rect).isEmpty()) << rect.width() << "x" << rect.height();
    // Just taller than the caret, there is a body.
    EXPECT_FALSE(shape.path(QRectF(0, 0, 300, 10)).isEmpty());
    // An inset eats into the room too.
    EXPECT_TRUE(shape.insetBy(3).path(QRectF(0, 0, 300, 14)).isEmpty());
}

TEST(FloatingGlassShape, SmallBodiesGetCornersOfHalfTheirSize)
{
    FloatingGlassShape shape;
    // A point 6 px in from both edges of the body's top-left corner lies inside a 15 px corner but
    // outside a 22 px one.
    const auto insideNearCorner = [&](const QRectF& rect) {
        return shape.path(rect).contains(QPointF(rect.left() + 6, rect.top() + shape.caretHeight + 6));
    };
    const QRectF lowBody(0, 0, 300, 9 + 30);
    EXPECT_DOUBLE_EQ(shape.effectiveCornerRadius(lowBody), 15);
    EXPECT_TRUE(insideNearCorner(lowBody));
    const QRectF narrowBody(0, 0, 30, 300);
    EXPECT_DOUBLE_EQ(shape.effectiveCornerRadius(narrowBody), 15);
    EXPECT_TRUE(insideNearCorner(narrowBody));
    const QRectF fullBody(0, 0, 300, 300);
    EXPECT_DOUBLE_EQ(shape.effectiveCornerRadius(fullBody), 22);
    EXPECT_FALSE(insideNearCorner(fullBody));
}

TEST(FloatingGlassShape, InsetOutlineLiesInsideByTheAmount)
{
    FloatingGlassShape shape;
    const QRectF rect(0, 0, 664, 300);
    const QRectF outer = shape.path(rect).boundingRect();
    const QRectF inner = shape.insetBy(0.5).path(rect).boundingRect();
    EXPECT_NEAR(inner.left() - outer.left(), 0.5, 0.01);
    EXPECT_NEAR(outer.right() - inner.right(), 0.5, 0.01);
    EXPECT_NEAR(outer.bottom() - inner.bottom(), 0.5, 0.01);
}

} // namespace
