#include "glass/DesktopLightness.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// A dark desktop of 400 by 200 points with a white square of 40 points at (300, 20) and a mid-grey
// band along its bottom, drawn at ratio pixels a point.
QImage desktop(int ratio)
{
    QImage image(QSize(400, 200) * ratio, QImage::Format_RGB32);
    image.fill(QColor(20, 24, 30));
    QPainter painter(&image);
    painter.scale(ratio, ratio);
    painter.fillRect(QRect(300, 20, 40, 40), Qt::white);
    painter.fillRect(QRect(0, 180, 400, 20), QColor(128, 128, 128));
    return image;
}

TEST(DesktopLightness, TheLightestPartBehindAnAreaIsWhatCounts)
{
    const struct {
        const char* name;
        QRect area;
        double lightest;
    } cases[] = {
        {"over the white square", QRect(290, 10, 100, 100), 1},
        {"reaching over a corner of it", QRect(100, 0, 210, 30), 1},
        {"over the dark only", QRect(10, 10, 200, 150), 24 / 255.0},
        {"over the grey band", QRect(10, 150, 200, 40), 128 / 255.0},
        // Where nothing is known the desktop may be white.
        {"off the picture", QRect(500, 10, 100, 100), 1},
        {"partly off the picture, over the dark", QRect(-20, 10, 100, 100), 1},
    };
    for (const int ratio : {1, 2}) {
        const DesktopLightness lightness(desktop(ratio), QRect(QPoint(0, 0), QSize(400, 200)));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << ratio << " pixels a point");
            EXPECT_NEAR(lightness.lightestIn(c.area), c.lightest, 2 / 255.0);
        }
    }
}

TEST(DesktopLightness, APictureWithoutAPlaceOrNoneAtAllCountsEverywhere)
{
    // A picture file the desktop lays over its screens as it likes: its lightest part may be anywhere.
    const DesktopLightness file(desktop(1), QRect());
    EXPECT_NEAR(file.lightestIn(QRect(10, 10, 20, 20)), 1, 1e-9);
    EXPECT_NEAR(file.lightestIn(QRect(-900, -900, 20, 20)), 1, 1e-9);
    // An unread desktop may be any colour, white too.
    EXPECT_NEAR(DesktopLightness().lightestIn(QRect(10, 10, 20, 20)), 1, 1e-9);
}

} // namespace
