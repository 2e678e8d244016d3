/*
 * Paints the rail's plate into an image, once without wallpaper colours and once with five, and
 * compares single pixels of the two. Measuring against the plain plate keeps the checks free of
 * the plate's own colours. The sample points lie on the rim, inside the plate and outside it, and
 * depend on the rectangle the painting helper uses.
 */
#include "panel/NavigationRail.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace kolvi::test {
namespace {

QImage plate(const QList<QColor>& wallpaper)
{
    // The plate covers x 10 to 210 and y 10 to 390, which leaves a black margin of 10 to show
    // stray paint.
    QImage image(220, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    NavigationRail::paintPlate(painter, QRectF(10, 10, 200, 380), wallpaper);
    return image;
}

// The channel comes back as an int because the tests subtract two of them, and an unsigned QRgb
// would wrap below zero.
int channel(const QImage& image, QPoint at, QRgb (*pick)(QRgb))
{
    return int(pick(image.pixel(at)));
}

QRgb red(QRgb rgb)
{
    return QRgb(qRed(rgb));
}
QRgb blue(QRgb rgb)
{
    return QRgb(qBlue(rgb));
}

TEST(NavigationRailPlate, TheDesktopsColoursShowInTheRimAtTheCornersAndAsASheenFromTheBottomLeadingOne)
{
    const QImage plain = plate({});
    const QList<QColor> wallpaper{Qt::red, Qt::red, QColor(128, 0, 128), Qt::blue, Qt::blue};
    const QImage tinted = plate(wallpaper);

    // The rim runs half a point inside the plate's edge; its middle pixel column is x = 10.
    const QPoint bottomLeadingRim(10, 300);
    // The plate's right edge is at 210, so 209 is the last pixel column inside it, as 10 is the
    // first on the left.
    const QPoint topTrailingRim(209, 80);
    const QPoint middleRim(209, 300);
    EXPECT_GT(channel(tinted, bottomLeadingRim, red), channel(plain, bottomLeadingRim, red) + 40)
        << "the rim at the bottom-leading corner takes the picture's left colour";
    EXPECT_GT(channel(tinted, topTrailingRim, blue), channel(plain, topTrailingRim, blue) + 40)
        << "the rim at the top-trailing corner takes the picture's right colour";
    // Both points lie on the right edge and differ only in height, 300 against 80, so the
    // comparison shows the fade along that edge.
    EXPECT_LT(channel(tinted, middleRim, blue) - channel(plain, middleRim, blue),
              channel(tinted, topTrailingRim, blue) - channel(plain, topTrailingRim, blue))
        << "away from the two corners the rim fades";

    // This point is 20 in from the left and bottom edges; the far one is 20 in from the right and
    // top.
    const QPoint nearCorner(30, 370);
    const QPoint farAway(190, 30);
    EXPECT_GT(channel(tinted, nearCorner, red), channel(plain, nearCorner, red) + 10)
        << "the sheen lightens the plate near the bottom-leading corner";
    EXPECT_EQ(tinted.pixel(farAway), plain.pixel(farAway)) << "and leaves the far corner as it was";
    EXPECT_EQ(tinted.pixel(QPoint(2, 2)), plain.pixel(QPoint(2, 2))) << "nothing is drawn outside the plate";
}

} // namespace
} // namespace kolvi::test
