#include "glass/GlassBackdrop.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using Window = X11WindowsBelow::Window;

const QColor darkPicture(20, 24, 30);

// A desktop of 800 by 600 points in one colour, drawn at ratio pixels a point.
DesktopLightness desktop(const QColor& colour, qreal ratio)
{
    QImage picture((QSizeF(800, 600) * ratio).toSize(), QImage::Format_RGB32);
    picture.fill(colour);
    return {picture, QRect(0, 0, 800, 600)};
}

// A window of colour over area (points), its picture at ratio pixels a point.
Window window(const QRect& area, const QColor& colour, qreal ratio)
{
    const QRect pixels((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
    QImage picture(pixels.size(), colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return {picture, pixels};
}

// What shows through the glass is judged from the desktop and the windows below the glass
// together: a window of another program counts where it lies, over the desktop or hiding it, as
// much as it covers what is below it.
TEST(GlassBackdrop, WhatLiesBehindTheGlassIsTheDesktopUnderTheWindowsBelowIt)
{
    // The glass of a panel of 664 by 400 points, and what is read behind it: its column down to
    // the bottom of the screen.
    const QRect glass(100, 20, 664, 400);
    const QRect column(100, 20, 664, 580);
    const struct {
        const char* name;
        std::optional<QColor> picture;
        QList<std::pair<QRect, QColor>> windows;
        double lightest;
    } cases[] = {
        {"a dark picture alone", darkPicture, {}, 30 / 255.0},
        {"a white window on a dark picture", darkPicture, {{QRect(0, 0, 700, 500), Qt::white}}, 1},
        {"a white window covered by a dark one",
         darkPicture,
         {{QRect(0, 0, 700, 500), Qt::white}, {QRect(0, 0, 800, 600), QColor(40, 40, 40)}},
         40 / 255.0},
        {"a white window below the glass, not behind it",
         darkPicture,
         {{QRect(100, 480, 664, 100), Qt::white}},
         30 / 255.0},
        {"a dark window drawing the desktop, no picture",
         std::nullopt,
         {{QRect(0, 0, 800, 600), darkPicture}},
         30 / 255.0},
        {"no picture and no window", std::nullopt, {}, 1},
        {"a window half translucent over a dark picture",
         darkPicture,
         {{QRect(0, 0, 800, 600), QColor(255, 255, 255, 128)}},
         0.56},
        {"a clear window over a dark picture", darkPicture, {{QRect(0, 0, 800, 600), Qt::transparent}}, 30 / 255.0},
    };
    for (const qreal ratio : {1.0, 2.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << ratio << " pixels a point");
            QList<Window> windows;
            for (const auto& [area, colour] : c.windows)
                windows.append(window(area & column, colour, ratio));
            const DesktopLightness behind = GlassBackdrop::behind(
                c.picture ? desktop(*c.picture, ratio) : DesktopLightness(), column, ratio, windows);
            EXPECT_NEAR(behind.lightestIn(glass), c.lightest, 0.03);
        }
    }
}

// A window whose picture couldn't be read may show anything; the glass is judged for nothing past
// what was read.
TEST(GlassBackdrop, WhatWasntReadCountsAsWhite)
{
    const QRect column(100, 20, 664, 580);
    const DesktopLightness behind =
        GlassBackdrop::behind(desktop(darkPicture, 1), column, 1, {Window{QImage(), QRect(100, 300, 200, 100)}});
    EXPECT_NEAR(behind.lightestIn(QRect(100, 20, 664, 400)), 1, 1e-9);
    EXPECT_NEAR(behind.lightestIn(QRect(100, 20, 664, 200)), 30 / 255.0, 0.03);
    EXPECT_NEAR(behind.lightestIn(QRect(90, 20, 664, 200)), 1, 1e-9) << "partly left of what was read";
}

} // namespace
