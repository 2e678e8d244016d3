// Capture of the test desktop's real screens: 1920x1080 at 0,0 and 1280x1024 at 1920,0.
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/X11WindowShape.h"
#include "speech/capture/CaptureExclusions.h"
#include "speech/capture/CompanionResponseOverlay.h"
#include "speech/capture/QtScreenSource.h"
#include "ui/OwnWindow.h"

#include "support/FinishTask.h"
#include "support/SharedMemorySegments.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QCoroTask>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace kolvi;

namespace {

// A window of the program's own, in one colour.
class SolidWidget : public OwnWindow {
public:
    explicit SolidWidget(QColor color)
        : OwnWindow(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , m_color(color)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// A window of another client, in a process of its own.
class ForeignWindow {
public:
    ForeignWindow(const QString& color, const QRect& geometry)
    {
        m_process.start(QStringLiteral(KOLVI_FOREIGN_WINDOW),
                        {color, QString::number(geometry.x()), QString::number(geometry.y()),
                         QString::number(geometry.width()), QString::number(geometry.height())});
    }
    ~ForeignWindow()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool waitShown()
    {
        return QTest::qWaitFor(
                   [this] {
                       return m_process.readAllStandardOutput().contains("shown")
                           || m_process.state() == QProcess::NotRunning;
                   },
                   10000)
            && m_process.state() == QProcess::Running;
    }

private:
    QProcess m_process;
};

// A window of ours that shapes itself to what it draws whenever its size changes, as the panel
// and the pointer's overlay do.
class ReshapingWidget : public SolidWidget {
public:
    enum class Way { widgetMask, boundingRegion };
    ReshapingWidget(QColor color, Way way) : SolidWidget(color), m_way(way) { }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QRegion drawn(rect().adjusted(10, 10, -10, -10));
        if (m_way == Way::widgetMask)
            X11WindowShape::setWidgetMask(this, drawn);
        else
            X11WindowShape::setBoundingRegion(windowHandle(), drawn);
    }

private:
    Way m_way;
};

// The rectangles of the window's bounding shape; one covering the window when it has no shape.
int shapeRectangles(const QWidget& window)
{
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    int count = -1;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window.winId(), ShapeBounding, &count, &ordering);
    if (rectangles)
        XFree(rectangles);
    return count;
}

bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40
        && std::abs(actual.blue() - expected.blue()) < 40;
}

QScreen* screenAt(const QPoint& qtPoint)
{
    QScreen* screen = QGuiApplication::screenAt(qtPoint);
    EXPECT_NE(screen, nullptr) << "no screen at " << qtPoint.x() << "," << qtPoint.y();
    return screen;
}

const QString firstLabel = QString::fromUtf8("screen 1 of 2 \u2014 cursor is on this screen (primary focus)");
const QString secondLabel = QString::fromUtf8("screen 2 of 2 \u2014 secondary screen");

} // namespace

TEST(ScreenCaptureDesktop, BothMonitorsWithThePointerScreenFirstAtEverySize)
{
    KOLVI_REQUIRE(Display);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    const QRectF leftFrame = coordinates.frameOf(screenAt({10, 10}));
    const QRectF rightFrame = coordinates.frameOf(screenAt({1930, 10}));
    EXPECT_EQ(leftFrame, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(rightFrame, QRectF(1920, 56, 1280, 1024));

    struct Case {
        QPoint pointer; // Qt coordinates
        bool atPointSize;
        int maxDimension;
        QRectF firstFrame;
        QSize firstSize;
        QSize secondSize;
    };
    const Case cases[] = {
        {{2500, 500}, false, 1568, rightFrame, {1568, 1254}, {1568, 882}},
        {{300, 700}, false, 1568, leftFrame, {1568, 882}, {1568, 1254}},
        {{300, 700}, false, 768, leftFrame, {768, 432}, {768, 614}},
        {{2500, 500}, true, 768, rightFrame, {1280, 1024}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.pointer.x() << "," << c.pointer.y() << " max "
                                        << c.maxDimension);
        QCursor::setPos(c.pointer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == c.pointer; }, 5000));

        const auto result = test::finish(captureAllScreens(c.atPointSize, c.maxDimension));
        ASSERT_TRUE(result.isSuccess()) << result.error().description.toStdString();
        const QList<CompanionScreenCapture>& records = result.value();
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0].displayFrame, c.firstFrame);
        EXPECT_EQ(records[0].label, firstLabel);
        EXPECT_TRUE(records[0].isCursorScreen);
        EXPECT_EQ(records[1].label, secondLabel);
        EXPECT_FALSE(records[1].isCursorScreen);
        EXPECT_EQ(QSize(records[0].displayWidthInPoints, records[0].displayHeightInPoints),
                  c.firstFrame.size().toSize());
        EXPECT_EQ(QSize(records[0].screenshotWidthInPixels, records[0].screenshotHeightInPixels), c.firstSize);
        EXPECT_EQ(QSize(records[1].screenshotWidthInPixels, records[1].screenshotHeightInPixels), c.secondSize);
        EXPECT_EQ(QImage::fromData(records[0].imageData, "JPEG").size(), c.firstSize);
        EXPECT_EQ(QImage::fromData(records[1].imageData, "JPEG").size(), c.secondSize);
    }
}

TEST(ScreenCaptureDesktop, OurWindowsAreLeftOutAndOtherClientsWindowsAreIn)
{
    KOLVI_REQUIRE(Display);
    QCursor::setPos(3000, 1000);
    const QRect oursGeometry(100, 100, 400, 300); // on the left monitor
    const QRect theirsGeometry(700, 100, 400, 300);
    const QRect oursRightGeometry(2200, 500, 300, 200); // on the right monitor

    ForeignWindow theirs(QStringLiteral("#00c000"), theirsGeometry);
    SolidWidget ours(QColor(255, 0, 255));
    ours.setGeometry(oursGeometry);
    SolidWidget oursRight(QColor(255, 0, 255));
    oursRight.setGeometry(oursRightGeometry);
    ours.show();
    oursRight.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oursRight));
    ASSERT_TRUE(theirs.waitShown());
    // A tooltip up when the capture runs, as one of a panel's buttons shows it.
    QPalette toolTipColours = QToolTip::palette();
    toolTipColours.setColor(QPalette::ToolTipBase, QColor(255, 0, 255));
    QToolTip::setPalette(toolTipColours);
    QToolTip::showText(QPoint(1300, 700), QString(12, QChar(0x00a0))); // no text in the way of its colour
    QWidget* toolTip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->windowType() == Qt::ToolTip && window->isVisible())
                    toolTip = window;
            return toolTip && QTest::qWaitForWindowExposed(toolTip);
        },
        10'000));
    QTest::qWait(200);

    // Our windows are on the screen (a plain grab sees their colour), yet left out of the capture.
    const QImage leftBefore = screenAt({10, 10})->grabWindow(0).toImage();
    const QImage rightBefore = screenAt({1930, 10})->grabWindow(0).toImage();
    const auto after = test::finish(captureAllScreens(true, 768));
    ASSERT_TRUE(after.isSuccess());
    EXPECT_TRUE(ours.isVisible());
    EXPECT_TRUE(oursRight.isVisible());

    // At point size the images map one to one onto the monitors' Qt geometry.
    auto imageOf = [](const QList<CompanionScreenCapture>& records, const QRectF& frame) {
        for (const CompanionScreenCapture& record : records)
            if (record.displayFrame == frame)
                return QImage::fromData(record.imageData, "JPEG");
        return QImage();
    };
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    const QRectF left = coordinates.frameOf(screenAt({10, 10}));
    const QRectF right = coordinates.frameOf(screenAt({1930, 10}));
    const QColor magenta(255, 0, 255);
    const QColor green(0, 192, 0);

    EXPECT_TRUE(near(leftBefore.pixelColor(oursGeometry.center()), magenta));
    EXPECT_TRUE(near(leftBefore.pixelColor(toolTip->geometry().center()), magenta));
    EXPECT_TRUE(near(rightBefore.pixelColor(oursRightGeometry.center() - QPoint(1920, 0)), magenta));

    const QImage leftAfter = imageOf(after.value(), left);
    const QImage rightAfter = imageOf(after.value(), right);
    EXPECT_FALSE(near(leftAfter.pixelColor(oursGeometry.center()), magenta));
    EXPECT_FALSE(near(leftAfter.pixelColor(toolTip->geometry().center()), magenta));
    EXPECT_TRUE(toolTip->isVisible());
    QToolTip::hideText();
    EXPECT_FALSE(near(rightAfter.pixelColor(oursRightGeometry.center() - QPoint(1920, 0)), magenta));
    EXPECT_TRUE(near(leftAfter.pixelColor(theirsGeometry.center()), green));
}

// While the grab lasts our windows go on living: the panel resizes as a tool step
// starts, a result card gives way to its new place, the overlay reshapes to what it draws, a toast
// appears. None of them may show up, and each is left with the shape it was given meanwhile.
TEST(ScreenCaptureDesktop, OurWindowsStayOutWhateverTheyDoDuringTheGrab)
{
    KOLVI_REQUIRE(Display);
    const QColor magenta(255, 0, 255);
    ReshapingWidget panel(magenta, ReshapingWidget::Way::widgetMask);
    panel.setCoversOthers();
    panel.setGeometry(100, 100, 400, 300);
    ReshapingWidget overlay(magenta, ReshapingWidget::Way::boundingRegion);
    overlay.setGeometry(600, 100, 400, 300);
    // Just clear of the panel until it grows.
    SolidWidget card(magenta);
    card.setGivesWayToCovers();
    card.setGeometry(510, 410, 200, 100);
    panel.show();
    overlay.show();
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    ASSERT_TRUE(card.mask().isEmpty());
    SolidWidget toast(magenta);
    toast.setGeometry(1100, 100, 300, 100);

    CaptureExclusions exclusions;
    std::optional<CaptureExclusions::Restorer> restorer;
    const QList<QRect> grabbed{screenAt({10, 10})->geometry()};
    auto leave = [&]() -> QCoro::Task<> { restorer = co_await exclusions.leaveOut(grabbed); };
    const QCoro::Task<> task = leave();
    panel.resize(420, 320);
    overlay.resize(380, 280);
    toast.show();
    QCoreApplication::processEvents();
    for (const QWidget* window : {static_cast<QWidget*>(&panel), static_cast<QWidget*>(&overlay),
                                  static_cast<QWidget*>(&toast), static_cast<QWidget*>(&card)})
        EXPECT_EQ(shapeRectangles(*window), 0) << window->geometry().x();
    const QImage during = screenAt({10, 10})->grabWindow(0).toImage();
    EXPECT_FALSE(near(during.pixelColor(panel.geometry().center()), magenta));
    EXPECT_FALSE(near(during.pixelColor(card.geometry().center()), magenta));

    ASSERT_TRUE(QTest::qWaitFor([&] { return restorer.has_value(); }, 5000));
    restorer.reset();
    // Back with the shapes they were given meanwhile, and the toast as it was shown.
    EXPECT_EQ(panel.mask(), QRegion(QRect(10, 10, 400, 300)));
    EXPECT_GT(shapeRectangles(panel), 0);
    EXPECT_GT(shapeRectangles(overlay), 0);
    EXPECT_EQ(shapeRectangles(toast), 1);
    // The card's corner now under the panel, (510, 410) to (520, 420), is cut away.
    const QRegion cardShape = QRegion(0, 0, 200, 100) - QRegion(0, 0, 10, 10);
    EXPECT_EQ(card.mask(), cardShape);
    EXPECT_EQ(shapeRectangles(card), cardShape.rectCount());
}

TEST(ScreenCaptureDesktop, RegionsAreCutFromTheScreenHoldingTheirCentre)
{
    KOLVI_REQUIRE(Display);
    QCursor::setPos(3000, 1000);
    // Another client's window across the boundary between the monitors: left half on the left
    // monitor, right half on the right one.
    ForeignWindow theirs(QStringLiteral("#00c000"), QRect(1820, 200, 200, 100));
    ASSERT_TRUE(theirs.waitShown());
    const GlobalCoordinates coordinates = GlobalCoordinates::current();

    // The window's Qt rectangle as a global region: wholly on the left part.
    const auto inside = test::finish(captureRegion(coordinates.fromQt(QRectF(1830, 210, 60, 40))));
    ASSERT_TRUE(inside.isSuccess()) << inside.error().description.toStdString();
    const QImage insideImage = QImage::fromData(inside.value(), "JPEG");
    EXPECT_EQ(insideImage.size(), QSize(60, 40));
    EXPECT_TRUE(near(insideImage.pixelColor(30, 20), QColor(0, 192, 0)));

    // Straddling with its centre on the right monitor: clipped at the monitors' boundary.
    const auto straddling = test::finish(captureRegion(coordinates.fromQt(QRectF(1900, 220, 100, 50))));
    ASSERT_TRUE(straddling.isSuccess());
    EXPECT_EQ(QImage::fromData(straddling.value(), "JPEG").size(), QSize(80, 50));

    struct Failing {
        const char* name;
        QRectF qtRegion;
    };
    const Failing failing[] = {
        {"3 by 3 points clipped to 3 by 3 pixels", {1917, 500, 6, 3}}, // centre on the right monitor
        {"off every monitor", {5000, 5000, 50, 50}},
        {"below the shorter monitor", {2500, 1030, 100, 40}}, // centre outside both: first listed
    };
    for (const Failing& f : failing) {
        const auto result = test::finish(captureRegion(coordinates.fromQt(f.qtRegion)));
        ASSERT_FALSE(result.isSuccess()) << f.name;
        EXPECT_EQ(result.error().code, -4) << f.name;
        EXPECT_EQ(result.error().description, QStringLiteral("Region is empty or off-screen")) << f.name;
    }
}

namespace {

// The part of the screen where two grabs of it differ in colour: empty when they are alike.
QRect differingArea(const QImage& grabbed, const QImage& reference)
{
    QRect area;
    for (int y = 0; y < grabbed.height(); ++y) {
        const auto* ours = reinterpret_cast<const QRgb*>(grabbed.constScanLine(y));
        const auto* theirs = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < grabbed.width(); ++x)
            if ((ours[x] & RGB_MASK) != (theirs[x] & RGB_MASK))
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

QList<CaptureDisplay> displaysOf(const QtScreenSource& source, const QList<QPoint>& qtPoints)
{
    QList<CaptureDisplay> wanted;
    for (const QPoint& point : qtPoints) {
        const QString name = screenAt(point)->name();
        for (const CaptureDisplay& display : source.displays())
            if (display.name == name)
                wanted.append(display);
    }
    return wanted;
}

// The images of wanted in their order, each as the source hands it over.
Result<QList<QImage>> grabAll(QtScreenSource& source, const QList<CaptureDisplay>& wanted)
{
    std::vector<QImage> images(wanted.size());
    const auto grabbed = test::finish(
        source.grab(wanted, [&images](qsizetype index, QImage image) { images[index] = std::move(image); }));
    if (!grabbed.isSuccess())
        return Result<QList<QImage>>::unsuccessful(grabbed);
    return Result<QList<QImage>>::success(QList<QImage>(images.begin(), images.end()));
}

// Holds the X server for itself from another thread, so that no other client is served, until
// released. Should the GUI thread wait for the server meanwhile, the hold ends by itself after a
// while, for the test to fail rather than hang.
class ServerGrab {
public:
    ServerGrab() : m_holder([this] { hold(); })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    ~ServerGrab()
    {
        release();
        m_holder.join();
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void hold()
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        xcb_grab_server(connection);
        // Once this is answered the grab holds.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; });
        xcb_ungrab_server(connection);
        xcb_disconnect(connection);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    std::thread m_holder;
};

} // namespace

// Through memory shared with the server or through the socket, the pictures are the same; shared
// segments serve grab after grab, none is left over.
TEST(ScreenCaptureDesktop, TheSourceGrabsEachMonitorAsShownWithThePointerDrawnIn)
{
    KOLVI_REQUIRE(Display);
    ForeignWindow left(QStringLiteral("#2040c0"), QRect(300, 200, 500, 400));
    ForeignWindow right(QStringLiteral("#c08020"), QRect(2100, 300, 600, 500));
    ASSERT_TRUE(left.waitShown());
    ASSERT_TRUE(right.waitShown());
    const QPoint pointer(2400, 550);
    QCursor::setPos(pointer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == pointer; }, 5000));
    const QImage rightShown = screenAt({1930, 10})->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage leftShown = screenAt({10, 10})->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);

    struct Case {
        const char* name;
        XcbConnection::ImageTransfer transfer;
        bool shared;
    };
    const Case cases[] = {
        {"shared memory", XcbConnection::ImageTransfer::sharedMemory, true},
        {"socket", XcbConnection::ImageTransfer::socket, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtScreenSource source(CaptureExclusions::shared(), c.transfer);
        const QList<CaptureDisplay> wanted = displaysOf(source, {{1930, 10}, {10, 10}});
        ASSERT_EQ(wanted.size(), 2);
        std::optional grabbed = grabAll(source, wanted);
        ASSERT_TRUE(grabbed->isSuccess()) << grabbed->error().description.toStdString();
        ASSERT_EQ(grabbed->value().size(), 2);
        const QImage& rightImage = grabbed->value()[0];
        const QImage& leftImage = grabbed->value()[1];
        ASSERT_EQ(rightImage.size(), QSize(1280, 1024));
        ASSERT_EQ(leftImage.size(), QSize(1920, 1080));
        ASSERT_EQ(rightShown.size(), rightImage.size());
        ASSERT_EQ(leftShown.size(), leftImage.size());

        EXPECT_TRUE(near(leftImage.pixelColor(550, 400), QColor(0x20, 0x40, 0xc0)));
        EXPECT_TRUE(near(rightImage.pixelColor(300, 300), QColor(0xc0, 0x80, 0x20)));
        // Pixel for pixel what the monitors show, but for the pointer on the right one.
        EXPECT_EQ(differingArea(leftImage.convertToFormat(QImage::Format_RGB32), leftShown), QRect());
        const QRect pointerArea = differingArea(rightImage.convertToFormat(QImage::Format_RGB32), rightShown);
        EXPECT_FALSE(pointerArea.isEmpty());
        const QPoint pointerOnRight = pointer - QPoint(1920, 0);
        EXPECT_TRUE(QRect(pointerOnRight - QPoint(64, 64), QSize(128, 128)).contains(pointerArea))
            << pointerArea.x() << "," << pointerArea.y() << " " << pointerArea.width() << "x" << pointerArea.height();

        EXPECT_EQ(test::SharedMemorySegments::holds(rightImage.constBits()), c.shared);
        EXPECT_EQ(test::SharedMemorySegments::holds(leftImage.constBits()), c.shared);
        grabbed.reset();
        const test::SharedMemorySegments settled = test::SharedMemorySegments::now();
        EXPECT_TRUE(grabAll(source, wanted).isSuccess());
        EXPECT_EQ(test::SharedMemorySegments::now(), settled);
    }

    // A display that has gone since it was listed fails the grab with its name.
    QtScreenSource source(CaptureExclusions::shared());
    const QList<CaptureDisplay> wanted = displaysOf(source, {{1930, 10}, {10, 10}});
    ASSERT_EQ(wanted.size(), 2);
    CaptureDisplay gone = wanted[0];
    gone.name = QStringLiteral("unplugged");
    const auto failed = grabAll(source, {wanted[1], gone});
    ASSERT_FALSE(failed.isSuccess());
    EXPECT_TRUE(failed.error().description.contains(QStringLiteral("unplugged")))
        << failed.error().description.toStdString();
}

// Nothing of the grab runs on the GUI thread: while the X server serves no one else the GUI thread
// goes on handling its events, and the pictures arrive through its event loop once the server
// serves again.
TEST(ScreenCaptureDesktop, TheSourceGrabsOffTheGuiThread)
{
    KOLVI_REQUIRE(Display);
    QtScreenSource source(CaptureExclusions::shared());
    const QList<CaptureDisplay> wanted = displaysOf(source, {{10, 10}, {1930, 10}});
    ASSERT_EQ(wanted.size(), 2);

    ServerGrab serverBusy;
    std::vector<QSize> sizes(wanted.size());
    QCoro::Task<Result<>> grabbing =
        source.grab(wanted, [&sizes](qsizetype index, QImage image) { sizes[index] = image.size(); });
    EXPECT_FALSE(grabbing.isReady());
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled; }, 5000));
    EXPECT_FALSE(grabbing.isReady());

    serverBusy.release();
    const auto grabbed = test::finish(std::move(grabbing));
    ASSERT_TRUE(grabbed.isSuccess()) << grabbed.error().description.toStdString();
    EXPECT_EQ(sizes, std::vector<QSize>({QSize(1920, 1080), QSize(1280, 1024)}));
}
