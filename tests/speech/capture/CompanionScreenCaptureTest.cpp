/*
 * Checks how screenshots are ordered, labelled, scaled, cut and encoded, and how the program's own
 * windows are kept out of them. Fake sources give each display a painted image, so the colour of a
 * JPEG tells which display or quarter it came from and its size tells how it was scaled. The
 * capture calls are coroutines: test::finish() runs one to its end, while the tests about order
 * and waiting hold the task and run the event loop themselves. The window tests use real widgets
 * and, on X11, ask the server for their shapes.
 */
#include "speech/capture/CaptureExclusions.h"
#include "speech/capture/CompanionResponseOverlay.h"
#include "speech/capture/ScreenCaptureError.h"
#include "ui/OwnWindow.h"

#include "support/FinishTask.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPainter>
#include <QPromise>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <atomic>

using namespace kolvi;

namespace {

// Displays with painted images instead of real screens.
class FakeScreenSource : public ScreenSource {
public:
    QList<CaptureDisplay> listed;
    QPointF pointer;
    QMap<QString, QImage> images; // a missing entry grabs as a null image
    std::optional<Error> grabError;
    // One entry for each grab, with the display names in the order they were asked for.
    QList<QStringList> grabbedNames;

    QList<CaptureDisplay> displays() const override { return listed; }
    QPointF pointerLocation() const override { return pointer; }
    QCoro::Task<Result<>> grab(QList<CaptureDisplay> wanted, Grabbed onGrabbed) override
    {
        QStringList names;
        for (const CaptureDisplay& display : wanted)
            names.append(display.name);
        // Noted before the error check, so a grab that fails is recorded too.
        grabbedNames.append(names);
        if (grabError)
            co_return Result<>::failure(*grabError);
        // The index passed on is the place in `wanted`, not in `listed`: when B and A are wanted
        // in that order, B is 0.
        for (qsizetype i = 0; i < wanted.size(); ++i)
            onGrabbed(i, images.value(wanted[i].name));
        co_return Result<>::success();
    }

    void add(const QString& name, const QRectF& frame, qreal scale, const QImage& image)
    {
        // The display is listed even without an image; its grab then hands over a null picture,
        // which is how a test makes one display fail.
        listed.append({name, frame, scale});
        if (!image.isNull())
            images.insert(name, image);
    }
};

QImage solid(const QSizeF& points, qreal scale, QColor color)
{
    // Points become pixels here: 1512 by 982 points at scale 2.0 make an image of 3024 by 1964.
    QImage image((points * scale).toSize(), QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Red, green, blue and yellow quarters, top left to bottom right.
QImage quarters(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

// JPEG is lossy, so each channel may be off by up to 39; the colours the tests paint lie much
// further apart than that.
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40
        && std::abs(actual.blue() - expected.blue()) < 40;
}

QColor centreColour(const QByteArray& jpeg)
{
    const QImage image = QImage::fromData(jpeg, "JPEG");
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(CompanionScreenCapture, RecordsFollowThePointerScreenWithSizesLabelsAndImages)
{
    FakeScreenSource source;
    source.add("A", {0, 0, 1512, 982}, 2.0, solid({1512, 982}, 2.0, Qt::red));
    source.add("B", {1512, 0, 1920, 1080}, 1.0, solid({1920, 1080}, 1.0, Qt::blue));
    // B covers x from 1512 to 3432, so the pointer is on B although A is listed first.
    source.pointer = {2000, 500};

    const auto result = test::finish(captureAllScreens(false, 1568, source));
    ASSERT_TRUE(result.isSuccess()) << result.error().description.toStdString();
    const QList<CompanionScreenCapture>& records = result.value();
    ASSERT_EQ(records.size(), 2);
    // One grab serves both displays, with the pointer's display moved to the front; the records
    // follow the same order.
    EXPECT_EQ(source.grabbedNames, QList<QStringList>{QStringList({"B", "A"})});

    EXPECT_EQ(records[0].label, QString::fromUtf8("screen 1 of 2 \u2014 cursor is on this screen (primary focus)"));
    EXPECT_TRUE(records[0].isCursorScreen);
    EXPECT_EQ(records[0].displayFrame, QRectF(1512, 0, 1920, 1080));
    EXPECT_EQ(QSize(records[0].displayWidthInPoints, records[0].displayHeightInPoints), QSize(1920, 1080));
    // The longer side becomes 1568 and the other keeps the ratio: 1080 * 1568 / 1920 = 882.
    EXPECT_EQ(QSize(records[0].screenshotWidthInPixels, records[0].screenshotHeightInPixels), QSize(1568, 882));
    EXPECT_EQ(QImage::fromData(records[0].imageData, "JPEG").size(), QSize(1568, 882));
    EXPECT_TRUE(near(centreColour(records[0].imageData), Qt::blue));

    EXPECT_EQ(records[1].label, QString::fromUtf8("screen 2 of 2 \u2014 secondary screen"));
    EXPECT_FALSE(records[1].isCursorScreen);
    // A 2.0 display is still sized from its points.
    EXPECT_EQ(QSize(records[1].screenshotWidthInPixels, records[1].screenshotHeightInPixels), QSize(1568, 1018));
    // 982 * 1568 / 1512 is about 1018.4, hence 1018. The width grows from 1512 to 1568, so the
    // number is a target and not just a ceiling.
    EXPECT_EQ(QImage::fromData(records[1].imageData, "JPEG").size(), QSize(1568, 1018));
    EXPECT_TRUE(near(centreColour(records[1].imageData), Qt::red));

    // With true the picture has the size of the display in points and 768 plays no part: A comes
    // out 1512 wide, neither shrunk to 768 nor left at its 3024 pixels.
    const auto atPoints = test::finish(captureAllScreens(true, 768, source));
    ASSERT_TRUE(atPoints.isSuccess());
    EXPECT_EQ(QImage::fromData(atPoints.value().at(1).imageData, "JPEG").size(), QSize(1512, 982));
    EXPECT_EQ(atPoints.value().at(1).screenshotWidthInPixels, 1512);
}

// A turn that sends only the pointer's screen grabs and encodes only that one, with the record the
// full capture would have given first; with the pointer on no display, the first listed one.
TEST(CompanionScreenCapture, TheCursorScreenAloneIsTheOnlyOneGrabbed)
{
    FakeScreenSource source;
    source.add("A", {0, 0, 1512, 982}, 2.0, solid({1512, 982}, 2.0, Qt::red));
    source.add("B", {1512, 0, 1920, 1080}, 1.0, solid({1920, 1080}, 1.0, Qt::blue));
    source.pointer = {2000, 500};

    const auto all = test::finish(captureAllScreens(false, 1568, source));
    const auto cursor = test::finish(captureCursorScreen(false, 1568, source));
    ASSERT_TRUE(all.isSuccess() && cursor.isSuccess());
    ASSERT_EQ(cursor.value().size(), 1);
    EXPECT_EQ(source.grabbedNames.last(), QStringList({"B"}));
    const CompanionScreenCapture& only = cursor.value().first();
    const CompanionScreenCapture& first = all.value().first();
    // The label still counts both displays, "1 of 2", although only one of them was grabbed.
    EXPECT_EQ(only.label, first.label);
    EXPECT_TRUE(only.isCursorScreen);
    EXPECT_EQ(only.displayFrame, first.displayFrame);
    EXPECT_EQ(QSize(only.screenshotWidthInPixels, only.screenshotHeightInPixels), QSize(1568, 882));
    EXPECT_TRUE(near(centreColour(only.imageData), Qt::blue));

    // Outside both frames, which end at x = 3432.
    source.pointer = {5000, 5000};
    const auto offScreens = test::finish(captureCursorScreen(false, 1568, source));
    ASSERT_TRUE(offScreens.isSuccess());
    EXPECT_EQ(source.grabbedNames.last(), QStringList({"A"}));
    // The fallback display gets the plain label, since the pointer isn't on it.
    EXPECT_EQ(offScreens.value().first().label, QString::fromUtf8("screen 1 of 2 \u2014 secondary screen"));
}

namespace {

// Two displays whose grabs end in the reverse of their order: the second one's picture comes at
// once, the first one's only when the test lets it. No copy of a picture stays here.
class StaggeredScreenSource : public ScreenSource {
public:
    // Atomic because the picture's cleanup runs on whichever thread drops the last reference to
    // it.
    std::atomic<bool> quickPictureFreed = false;

    // Marks the promise as started; its future then stays unfinished until finishSlowGrab().
    StaggeredScreenSource() { m_slowGrab.start(); }
    void finishSlowGrab() { m_slowGrab.finish(); }

    QList<CaptureDisplay> displays() const override
    {
        return {{"slow", {0, 0, 1000, 800}, 1.0}, {"quick", {1000, 0, 1000, 800}, 1.0}};
    }
    QPointF pointerLocation() const override { return {500, 400}; }
    QCoro::Task<Result<>> grab(QList<CaptureDisplay>, Grabbed onGrabbed) override
    {
        QImage quick = solid({1000, 800}, 1.0, Qt::blue);
        // This QImage wraps the pixels of `quick` without copying them, and Qt calls freed() once
        // the last image sharing the wrapper is gone. The pixels stay valid meanwhile, because
        // `quick` lives in the coroutine's frame across the wait below.
        onGrabbed(1,
                  QImage(quick.bits(), quick.width(), quick.height(), quick.bytesPerLine(), quick.format(),
                         &StaggeredScreenSource::freed, this));
        // Holds the whole grab open until the test lets it go, with the second display's picture
        // already handed over.
        co_await m_slowGrab.future();
        onGrabbed(0, solid({1000, 800}, 1.0, Qt::red));
        co_return Result<>::success();
    }

private:
    static void freed(void* source) { static_cast<StaggeredScreenSource*>(source)->quickPictureFreed = true; }

    QPromise<void> m_slowGrab;
};

} // namespace

// A display is encoded (and its picture let go) while another is still being grabbed; the records
// keep the displays' order.
TEST(CompanionScreenCapture, EachDisplayIsEncodedAsSoonAsItsOwnGrabEnds)
{
    StaggeredScreenSource source;
    // A QCoro task starts running at the call, so the quick picture is handed over before this
    // line ends.
    QCoro::Task<Result<QList<CompanionScreenCapture>>> capturing = captureAllScreens(true, 768, source);
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.quickPictureFreed.load(); }, 10000));
    // The picture was let go while the slow display is still outstanding, so encoding didn't wait
    // for the whole grab.
    EXPECT_FALSE(capturing.isReady());

    source.finishSlowGrab();
    const auto result = test::finish(std::move(capturing));
    ASSERT_TRUE(result.isSuccess()) << result.error().description.toStdString();
    ASSERT_EQ(result.value().size(), 2);
    // The slow display finished last yet comes first, and red confirms that it is the slow one's
    // picture.
    EXPECT_EQ(result.value().at(0).label,
              QString::fromUtf8("screen 1 of 2 \u2014 cursor is on this screen (primary focus)"));
    EXPECT_TRUE(near(centreColour(result.value().at(0).imageData), Qt::red));
    EXPECT_EQ(result.value().at(1).label, QString::fromUtf8("screen 2 of 2 \u2014 secondary screen"));
    EXPECT_TRUE(near(centreColour(result.value().at(1).imageData), Qt::blue));
}

TEST(CompanionScreenCapture, ADisplayThatCantBeEncodedIsLeftOutAndTheOthersKeepTheirNumbers)
{
    FakeScreenSource source;
    source.add("A", {0, 0, 1000, 800}, 1.0, solid({1000, 800}, 1.0, Qt::red));
    source.add("B", {1000, 0, 1000, 800}, 1.0, QImage());
    source.add("C", {2000, 0, 1000, 800}, 1.0, solid({1000, 800}, 1.0, Qt::green));
    // On no display, so every label is the secondary one and the order stays as listed.
    source.pointer = {-5, -5};

    const auto result = test::finish(captureAllScreens(false, 768, source));
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.value().size(), 2);
    EXPECT_EQ(result.value().at(0).label, QString::fromUtf8("screen 1 of 3 \u2014 secondary screen"));
    // C stays number 3 of 3: the numbers come from the list of displays, not from the pictures
    // that could be encoded.
    EXPECT_EQ(result.value().at(1).label, QString::fromUtf8("screen 3 of 3 \u2014 secondary screen"));
    EXPECT_TRUE(near(centreColour(result.value().at(1).imageData), Qt::green));

    // Now all three displays grab as null images. The grab itself succeeds, but with no record
    // left the capture reports an error instead of an empty list.
    source.images.clear();
    const auto none = test::finish(captureAllScreens(false, 768, source));
    ASSERT_FALSE(none.isSuccess());
    EXPECT_EQ(none.error(), (Error::plain("CompanionScreenCapture", -2, "Failed to capture any screen")));
}

TEST(CompanionScreenCapture, FailuresOfTheWindowSystemAndMissingDisplays)
{
    FakeScreenSource empty;
    const auto all = test::finish(captureAllScreens(false, 1568, empty));
    EXPECT_EQ(all.error(), (Error::plain("CompanionScreenCapture", -1, "No display available for capture")));
    const auto region = test::finish(captureRegion(QRectF(0, 0, 10, 10), empty));
    EXPECT_EQ(region.error(), (Error::plain("CompanionScreenCapture", -3, "No display available for region capture")));
    // With no display to capture, both calls fail before they ask the source for anything.
    EXPECT_TRUE(empty.grabbedNames.isEmpty());

    FakeScreenSource failing;
    failing.add("A", {0, 0, 100, 100}, 1.0, solid({100, 100}, 1.0, Qt::red));
    // The source's own error has to reach the caller unchanged, through the full capture and the
    // region capture alike.
    failing.grabError = ScreenCaptureError::grabFailed("A");
    EXPECT_EQ(test::finish(captureAllScreens(false, 1568, failing)).error(), ScreenCaptureError::grabFailed("A"));
    EXPECT_EQ(test::finish(captureRegion(QRectF(0, 0, 50, 50), failing)).error(), ScreenCaptureError::grabFailed("A"));
}

TEST(CompanionScreenCapture, RegionsAreCutAtFullResolutionFromTheDisplayHoldingTheirCentre)
{
    FakeScreenSource source;
    source.add("A", {0, 0, 100, 100}, 1.0, solid({100, 100}, 1.0, Qt::gray));
    // 200 by 100 pixels for 100 by 50 points, so each colour covers 50 by 25 points.
    source.add("Retina", {100, 0, 100, 50}, 2.0, quarters({200, 100}));

    struct Case {
        const char* name;
        QRectF region;
        std::optional<QSize> size; // none: code -4
        QColor colour;
    };
    // Region y counts upwards from the bottom, while image rows count downwards. The first region
    // spans y 10 to 13 on a display 50 points high, so it lies 37 to 40 points from the top, pixel
    // rows 74 to 80: the lower half, yellow at that x. The last one has its centre at x = 110, on
    // the second display; clipped there it runs from x 100 to 130, and 30 by 10 points give 60 by
    // 20 pixels.
    const Case cases[] = {
        {"3 by 3 points on a 2.0 display", {160, 10, 3, 3}, QSize(6, 6), Qt::yellow}, // bottom right quarter
        {"top left quarter", {110, 30, 20, 15}, QSize(40, 30), Qt::red},
        {"1 by 1 point", {160, 10, 1, 1}, std::nullopt, {}},
        {"off every display falls back to the first and is empty", {900, 900, 20, 20}, std::nullopt, {}},
        {"straddling, clipped to the display of its centre", {90, 0, 40, 10}, QSize(60, 20), Qt::blue},
    };
    for (const Case& c : cases) {
        const auto result = test::finish(captureRegion(c.region, source));
        if (!c.size) {
            ASSERT_FALSE(result.isSuccess()) << c.name;
            EXPECT_EQ(result.error(), (Error::plain("CompanionScreenCapture", -4, "Region is empty or off-screen")))
                << c.name;
            continue;
        }
        ASSERT_TRUE(result.isSuccess()) << c.name;
        const QImage image = QImage::fromData(result.value(), "JPEG");
        EXPECT_EQ(image.size(), *c.size) << c.name;
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, image.height() / 2), c.colour)) << c.name;
    }
    // Index 3 is the fourth case. The check relies on one grab for each region, the refused ones
    // included: the region off every display still grabs A before it is found empty.
    EXPECT_EQ(source.grabbedNames.value(3), QStringList{"A"});
}

namespace {

// On X11 a window is taken off by an empty shape (it stays mapped and keeps the keyboard), else
// hidden.
bool drawsNothing(QWidget& window)
{
    // Null when Qt isn't running on X11; visibility then decides.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return !window.isVisible();
    // Starts at -1 so that a call that leaves it unset isn't taken for an empty shape, whose count
    // is 0.
    int count = -1;
    int ordering = 0;
    // The server answers this after the requests sent earlier on the same connection, so the shape
    // already reflects them. An empty shape has no rectangles to return, so the count decides and
    // not the pointer.
    XRectangle* rectangles = XShapeGetRectangles(display, window.winId(), ShapeBounding, &count, &ordering);
    if (rectangles)
        XFree(rectangles);
    return window.isVisible() && count == 0;
}

} // namespace

// Only windows over the grabbed area are taken off, and the grab waits for the server to have
// taken them off rather than for a fixed time; they come back when the grab ends.
TEST(CaptureExclusions, TakesVisibleWindowsOverTheAreaOffAndPutsThemBack)
{
    OwnWindow shown(Qt::Window);
    shown.setGeometry(100, 100, 200, 100);
    shown.show();
    // Shown, but it begins at x = 1000, outside the grabbed 800 by 600.
    OwnWindow elsewhere(Qt::Window);
    elsewhere.setGeometry(1000, 100, 200, 100);
    elsewhere.show();
    // Lies over the area but is never shown, so the restoring must not make it appear.
    OwnWindow hidden(Qt::Window);
    hidden.setGeometry(100, 100, 200, 100);
    // Made and destroyed before the capture: leaveOut() has to cope with a window that no longer
    // exists.
    delete new OwnWindow(Qt::Tool);
    // A plain widget, as Qt makes tooltips and menus: no class of ours makes them, yet they are as
    // much the program's as its panel.
    QWidget popup;
    popup.setGeometry(150, 150, 80, 20);
    popup.show();

    const QList<QRect> grabbed{QRect(0, 0, 800, 600)};
    std::optional<CaptureExclusions::Restorer> restorer;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named local
    // that outlives the task; a temporary would be gone by the time the coroutine resumes.
    auto leave = [&]() -> QCoro::Task<> { restorer = co_await CaptureExclusions::shared().leaveOut(grabbed); };
    const QCoro::Task<> task = leave();
    // No event loop has run since the call, so the windows are taken off before the coroutine
    // first waits.
    EXPECT_TRUE(drawsNothing(shown));
    EXPECT_FALSE(drawsNothing(elsewhere));
    EXPECT_TRUE(drawsNothing(popup));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restorer.has_value(); }, 5000));
    EXPECT_TRUE(drawsNothing(shown));

    // Destroying the Restorer is what brings the windows back.
    restorer.reset();
    EXPECT_FALSE(drawsNothing(shown));
    EXPECT_FALSE(drawsNothing(popup));
    EXPECT_FALSE(hidden.isVisible());
}

TEST(CaptureExclusions, NothingOfOursOverTheAreaMeansNoWaiting)
{
    // Over the area but not shown, while the other window is shown but not over it, so neither has
    // to be taken off.
    OwnWindow hidden(Qt::Window);
    hidden.setGeometry(100, 100, 200, 100);
    OwnWindow elsewhere(Qt::Window);
    elsewhere.setGeometry(1000, 100, 200, 100);
    elsewhere.show();
    const QList<QRect> grabbed{QRect(0, 0, 800, 600)};
    bool done = false;
    auto leave = [&]() -> QCoro::Task<> {
        co_await CaptureExclusions::shared().leaveOut(grabbed);
        done = true;
    };
    const QCoro::Task<> task = leave();
    // Checked without running the event loop, so leaveOut() must have finished within the call.
    EXPECT_TRUE(done);
    EXPECT_FALSE(drawsNothing(elsewhere));
}
