#include "overlay/DesktopStandIn.h"
#include "overlay/windows/BlueCursorView.h"
#include "overlay/windows/FakeOverlayState.h"
#include "overlay/windows/OverlayWindow.h"
#include "overlay/windows/OverlayWindowManager.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/GlobalClickMonitor.h"
#include "support/TestDesktop.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace kolvi;
using kolvi::test::DesktopStandIn;
using kolvi::test::showsDesktop;

namespace {

// Synthetic pointer input through XTest, as a user's hand would give it.
class Pointer {
public:
    // A connection of its own, apart from Qt's. It is null when the display can't be opened, so
    // isOpen() must hold before moveTo() or click() hands it to XTest.
    Pointer() : m_display(XOpenDisplay(nullptr)) { }
    ~Pointer()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display; }
    void moveTo(QPoint point)
    {
        // Screen -1 means the one the pointer is on. Without the flush Xlib could keep the request
        // in this connection's buffer, which Qt's event loop does not empty.
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), 0);
        XFlush(m_display);
    }
    void click(QPoint point)
    {
        moveTo(point);
        XTestFakeButtonEvent(m_display, 1, 1, 0);
        XTestFakeButtonEvent(m_display, 1, 0, 0);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

bool isAccentBlue(QColor colour)
{
    // White fails on its red, cyan on the gap between blue and green; (50, 130, 250) passes with a
    // gap of 120.
    return colour.blue() > 200 && colour.red() < 150 && colour.blue() - colour.green() > 60;
}

// Whether some pixel of the area shows the overlay's blue.
bool showsBlue(const QImage& image, QRect area)
{
    // QRect's bottom and right are inclusive: {296, 380, 8, 40} scans x 296 to 303 and y 380 to
    // 419.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isAccentBlue(image.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

bool isBlack(const QImage& image, QPoint point)
{
    const QColor colour = image.pixelColor(point);
    return colour.red() + colour.green() + colour.blue() < 60;
}

} // namespace

// Run twice by the suite: on the plain test desktop, and with a compositing manager
// (scripts/test-desktop --compositor).
TEST(OverlayDesktop, CursorAndMarksOverTheDesktopLetClicksThrough)
{
    KOLVI_REQUIRE(Display);
    const bool composited = qEnvironmentVariable("KOLVI_TEST_COMPOSITOR") == QLatin1String("1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return CompositorProbe::isCompositing() == composited; }, 5000))
        << "compositing manager expected: " << composited;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* first = QGuiApplication::screenAt(QPoint(10, 10));
    ASSERT_TRUE(first);
    Pointer pointer;
    ASSERT_TRUE(pointer.isOpen());

    DesktopStandIn desktop(first);
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
    pointer.moveTo({200, 200});

    const QRectF frame = GlobalCoordinates::current().frameOf(first);
    test::FakeOverlayState state;
    ScreenAnnotation box;
    box.kind = ScreenAnnotation::Box{{300, 300, 400, 200}};
    box.label = QStringLiteral("Save");
    box.displayFrame = frame;
    ScreenAnnotation arrow;
    // The shaft runs at 45 degrees with x - y = 500, so it passes (1000, 500) and (1080, 580),
    // inside the two small areas searched below.
    arrow.kind = ScreenAnnotation::Arrow{QPointF(1100, 600), {900, 400}};
    arrow.label = QStringLiteral("here");
    arrow.displayFrame = frame;
    state.setAnnotations({box, arrow});

    // The desktop's own pointer and compositor, in real time; no log.
    OverlayWindowManager::Environment environment;
    environment.clock = &Clock::system();
    OverlayWindowManager manager(std::move(environment));
    manager.showOverlay(screens, &state);

    // One overlay per monitor, each covering its screen.
    const QList<OverlayWindow*> windows = manager.overlayWindows();
    ASSERT_EQ(windows.size(), screens.size());
    ASSERT_GE(screens.size(), 2);
    for (qsizetype i = 0; i < screens.size(); ++i) {
        EXPECT_EQ(windows[i]->screen(), screens[i]);
        EXPECT_EQ(windows[i]->geometry(), screens[i]->geometry());
        EXPECT_TRUE(windows[i]->isVisible());
        EXPECT_EQ(windows[i]->view()->isComposited(), composited);
    }

    // The pointer at (200, 200) plus the dot's offset of (35, 25).
    const QPoint dot(235, 225);
    QImage shot;
    const bool drawn = QTest::qWaitFor(
        [&] {
            // A new picture at each try, since the marks draw themselves in over time; the last
            // one stays for the checks below, even after a timeout. The strip on the box's left
            // edge is 40 points tall, longer than a dash and its gap.
            shot = first->grabWindow(0).toImage();
            return isAccentBlue(shot.pixelColor(dot)) && showsBlue(shot, {296, 380, 8, 40})
                && showsBlue(shot, {996, 496, 8, 8}) && showsBlue(shot, {1080, 578, 8, 8});
        },
        8000);
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/overlay-%1.png").arg(composited ? "composited" : "shaped"));
    EXPECT_TRUE(drawn) << "the cursor, the box, the arrow or its caption is missing";
    EXPECT_TRUE(isAccentBlue(shot.pixelColor(dot))) << "cursor";
    EXPECT_TRUE(showsBlue(shot, {296, 380, 8, 40})) << "box outline";
    EXPECT_TRUE(showsBlue(shot, {996, 496, 8, 8})) << "arrow shaft";
    // The desktop shows through everywhere the overlay draws nothing, never black.
    for (const QPoint point : {QPoint(500, 400), QPoint(1500, 900), QPoint(800, 150), QPoint(260, 260)}) {
        EXPECT_TRUE(showsDesktop(shot, point))
            << point.x() << "," << point.y() << " " << shot.pixelColor(point).name().toStdString();
    }
    // Beside the dot, on the box's edge and on the shaft the overlay's colour may blend with the
    // desktop's, so only black is ruled out.
    for (const QPoint point : {QPoint(250, 225), QPoint(300, 330), QPoint(960, 460)})
        EXPECT_FALSE(isBlack(shot, point)) << point.x() << "," << point.y();

    // Clicks over the overlay, on a mark and beside it, reach the window below.
    pointer.click({500, 400});
    // This one lands on the box's left edge, the one before in its empty middle.
    pointer.click({300, 400});
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.clicks == 2; }, 5000)) << desktop.clicks;
    EXPECT_FALSE(windows.first()->isActiveWindow());
    manager.hideOverlay();
}
