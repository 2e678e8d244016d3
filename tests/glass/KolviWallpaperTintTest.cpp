/*
 * Checks how a wallpaper picture becomes five colours from left to right, together with a measure
 * of how light it is, and how these reach the views that paint them. The first tests call the
 * static steps directly, on small pictures or raw pixels. The fixture's tests run the whole path:
 * a fake source hands out a reader, the tint samples what it reads and signals the result. The
 * reading runs on another thread, so those tests wait in the event loop before they look at the
 * colours.
 */
#include "glass/KolviWallpaperTint.h"
#include "glass/KolviWallpaperRim.h"
#include "glass/KolviWallpaperSheen.h"
#include "glass/WallpaperSource.h"

#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

QImage solid(QColor color, QSize size = QSize(120, 40))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage redToBlue()
{
    // A new QImage starts with undefined pixels; the gradient is opaque and covers the whole
    // picture, so none of them stays.
    QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 200, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Opaque white, but the left two fifths are white at half opacity.
QImage halfTransparentLeft()
{
    QImage image = solid(Qt::white, QSize(100, 20));
    QPainter painter(&image);
    // The default mode would blend half white over white and leave opaque white. Source mode
    // replaces the pixels, their alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, 40, 20), QColor(255, 255, 255, 128));
    return image;
}

void expectNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
    EXPECT_EQ(actual.alpha(), 255);
}

TEST(WallpaperStrip, SolidPictureGivesFiveEqualColours)
{
    const QList<QColor> colors = KolviWallpaperTint::renderWallpaperStrip(solid(QColor(60, 120, 200)));
    ASSERT_EQ(colors.size(), 5);
    for (const QColor& color : colors)
        expectNear(color, QColor(60, 120, 200));
}

TEST(WallpaperStrip, RedToBlueKeepsTheOrder)
{
    const QList<QColor> colors = KolviWallpaperTint::renderWallpaperStrip(redToBlue());
    ASSERT_EQ(colors.size(), 5);
    EXPECT_GT(colors.first().red(), colors.first().blue());
    EXPECT_GT(colors.last().blue(), colors.last().red());
    for (int i = 1; i < 5; ++i) {
        // The centres of the picture's fifths have a red of about 230, 179, 128, 77 and 26, so
        // neighbours lie far enough apart for a strict comparison.
        EXPECT_LT(colors[i].red(), colors[i - 1].red()) << i;
        EXPECT_GT(colors[i].blue(), colors[i - 1].blue()) << i;
    }
}

TEST(WallpaperStrip, TransparentAreasComeOutDarker)
{
    const QList<QColor> colors = KolviWallpaperTint::renderWallpaperStrip(halfTransparentLeft());
    ASSERT_EQ(colors.size(), 5);
    // White at alpha 128 is expected as an opaque 128 grey, as if laid over black. The 40 clear
    // columns of 100 are exactly the first two fifths.
    expectNear(colors[0], QColor(128, 128, 128), 3);
    expectNear(colors[1], QColor(128, 128, 128), 3);
    for (int i = 2; i < 5; ++i)
        expectNear(colors[i], Qt::white);
}

TEST(WallpaperStrip, NoPictureGivesNoColours)
{
    EXPECT_TRUE(KolviWallpaperTint::renderWallpaperStrip(QImage()).isEmpty());
}

TEST(WallpaperStrip, PixelsAreReadAsTheyStandAndAlphaIsIgnored)
{
    // Four bytes make a colour: red, green, blue, alpha. The second has alpha 0 and must still
    // come out as an opaque 0, 128, 0.
    KolviWallpaperTint::StripPixels pixels{255, 0, 0, 255, 0, 128, 0, 0, 10, 20, 30, 40, 0, 0, 0, 0, 1, 2, 3, 4};
    const QList<QColor> colors = KolviWallpaperTint::colorsFromPixels(pixels);
    ASSERT_EQ(colors.size(), 5);
    expectNear(colors[0], QColor(255, 0, 0), 0);
    expectNear(colors[1], QColor(0, 128, 0), 0);
    expectNear(colors[2], QColor(10, 20, 30), 0);
    expectNear(colors[3], QColor(0, 0, 0), 0);
    expectNear(colors[4], QColor(1, 2, 3), 0);
}

TEST(WallpaperStrip, ThePictureOfTheWholeDesktopGivesTheMainScreensPart)
{
    // Red under the main screen, blue under a second one to its right, at two pixels a point.
    QImage desktop = solid(Qt::blue, QSize(600, 100));
    // The painter is a temporary that ends with this statement, before the picture is read.
    QPainter(&desktop).fillRect(QRect(0, 0, 400, 100), Qt::red);
    const QRect mainScreen(0, 0, 200, 50);
    for (const QColor& color : KolviWallpaperTint::renderWallpaperStrip(
             KolviWallpaperTint::mainScreenPart({desktop, QRect(0, 0, 300, 50)}, mainScreen)))
        expectNear(color, Qt::red);
    // A picture file has no place on the desktop: all of it counts.
    EXPECT_EQ(KolviWallpaperTint::mainScreenPart({desktop, QRect()}, mainScreen), desktop);
}

// A picture the test sets; reading it can be held up to stand for a slow read.
class FakeWallpaper : public WallpaperSource {
public:
    // The reader takes its copy of the picture under the lock, so it returns what was set when it
    // was asked for, whatever show() sets later. It also uses the source's gate and counter, so
    // the source has to outlive it.
    Reader reader() const override
    {
        QMutexLocker lock(&mutex);
        return [this, picture = picture] {
            // Blocks the thread that runs the reader until the test releases a permit.
            if (holdReads)
                gate.acquire();
            ++reads;
            return Picture{picture, {}};
        };
    }
    void show(const QImage& next)
    {
        {
            QMutexLocker lock(&mutex);
            picture = next;
        }
        // Emitted after the lock is released: a slot called directly may ask for a reader, which
        // takes the same mutex and would deadlock.
        emit changed();
    }

    mutable QMutex mutex;
    QImage picture;
    bool holdReads = false;
    mutable QSemaphore gate;
    mutable QAtomicInt reads = 0;
};

class WallpaperTint : public ::testing::Test {
protected:
    // start() hands this to a unique_ptr for the tint, so it must be called once in a test; the
    // plain pointer stays for the test to change the picture.
    FakeWallpaper* source = new FakeWallpaper;
    std::unique_ptr<KolviWallpaperTint> tint;

    void start(const QImage& first)
    {
        // Set directly rather than by show(): no tint listens yet, and the first sampling reads it
        // anyway.
        source->picture = first;
        tint = std::make_unique<KolviWallpaperTint>(std::unique_ptr<WallpaperSource>(source));
    }
    bool settle()
    {
        return QTest::qWaitFor([&] { return !tint->isSampling(); }, 5000);
    }
    QImage render(QWidget& view)
    {
        view.resize(50, 10);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(40, 40, 40));
        // Without the flag for the window background, the grey stays wherever the view paints
        // nothing.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

TEST_F(WallpaperTint, SamplesAtOnceAndAgainOnEveryChange)
{
    start(solid(Qt::red));
    ASSERT_TRUE(settle());
    ASSERT_EQ(tint->sampledColors().size(), 5);
    expectNear(tint->sampledColors().first(), Qt::red);

    // Made after the first sampling has settled, so the count starts with the change below.
    QSignalSpy changed(tint.get(), &KolviWallpaperTint::sampledColorsChanged);
    source->show(redToBlue());
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 5000));
    EXPECT_GT(tint->sampledColors().last().blue(), 200);

    // A picture that can't be read clears the colours entirely.
    source->show(QImage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, 5000));
    EXPECT_TRUE(tint->sampledColors().isEmpty());
}

TEST_F(WallpaperTint, HowLightThePictureIsFollowsItToo)
{
    start(solid(QColor(20, 20, 20)));
    ASSERT_TRUE(settle());
    const QRect anywhere(10, 10, 30, 30);
    EXPECT_NEAR(tint->lightness().lightestIn(anywhere), 20 / 255.0, 2 / 255.0);

    QSignalSpy changed(tint.get(), &KolviWallpaperTint::lightnessChanged);
    source->show(solid(Qt::white));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 5000));
    EXPECT_NEAR(tint->lightness().lightestIn(anywhere), 1, 1e-9);
}

TEST_F(WallpaperTint, ChangesDuringASamplingEndWithTheNewestPicture)
{
    // Set before start(), where the first sampling begins: the read of red then waits at the gate
    // while both changes arrive.
    source->holdReads = true;
    start(solid(Qt::red));
    source->show(solid(Qt::green));
    source->show(solid(Qt::blue));
    // More permits than the two reads expected, so a superfluous read would be counted below
    // rather than hang.
    source->gate.release(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tint->sampledColors().isEmpty() && !tint->isSampling(); }, 5000));
    ASSERT_TRUE(settle());
    expectNear(tint->sampledColors().first(), Qt::blue);
    // The stale red sample was dropped and the two changes were read once, together.
    EXPECT_EQ(source->reads.loadRelaxed(), 2);
}

TEST_F(WallpaperTint, ViewsShowTheGradientOnlyWhileThereAreColours)
{
    start(QImage());
    ASSERT_TRUE(settle());
    KolviWallpaperRim rim(*tint, 1);
    KolviWallpaperSheen sheen(*tint, 1);
    // Nothing to show: both leave what lies below untouched.
    expectNear(render(rim).pixelColor(2, 5), QColor(40, 40, 40), 0);
    expectNear(render(sheen).pixelColor(2, 5), QColor(40, 40, 40), 0);

    source->show(redToBlue());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tint->sampledColors().isEmpty(); }, 5000));
    const QImage plain = render(rim);
    EXPECT_GT(plain.pixelColor(1, 5).red(), 200);
    EXPECT_GT(plain.pixelColor(48, 5).blue(), 200);
    // The sheen only lightens: the screen blend of red over dark grey keeps the grey's green.
    const QColor screened = render(sheen).pixelColor(1, 5);
    EXPECT_GT(screened.red(), 200);
    // Screen gives 255 - (255 - 40) * (255 - g) / 255, which is 40 for a green of 0.
    EXPECT_NEAR(screened.green(), 40, 12);

    KolviWallpaperRim faint(*tint, 0.5);
    // At half strength the rim lies midway between the grey and its full colour: a full red of 250
    // gives 40 + 105 = 145.
    EXPECT_NEAR(render(faint).pixelColor(1, 5).red(), 40 + (plain.pixelColor(1, 5).red() - 40) / 2, 6);
}

} // namespace
