/*
 * Runs the window manager and its views on a fake clock, so fades, mark delays, cursor steps and
 * label animations advance only when a test says so. State goes in through the fake overlay state
 * and the mouse field; results are read from the windows, the first window's view and pictures
 * grabbed from it. Marks must be timed from a show, so tests show the overlay, advance the clock
 * and then look. The fixture's tests run without and with compositing, and a last test covers the
 * window's shape, which matters only without it.
 */
#include "overlay/windows/OverlayWindowManager.h"
#include "overlay/windows/BlueCursorView.h"
#include "overlay/windows/CursorPlacement.h"
#include "overlay/windows/FakeOverlayState.h"
#include "overlay/windows/OverlayWindow.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "support/FakeClickMonitor.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The manager on the offscreen platform, driven by a fake clock, for both kinds of desktop.
class OverlayWindowManagerTest : public ::testing::TestWithParam<bool> {
protected:
    // The lambda reads the mouse field at each call, so a test moves the mouse by assigning to it.
    // The test parameter answers whether the desktop is composited.
    OverlayWindowManagerTest()
        : manager(OverlayWindowManager::Environment{&clock, [this] { return mouse; }, [] { return GetParam(); }})
    {
    }

    QScreen* screen() const { return QGuiApplication::primaryScreen(); }
    QRectF frame() const { return GlobalCoordinates::current().frameOf(screen()); }
    // Needs a shown overlay, and the reference belongs to that show: a new show brings new windows
    // and views.
    BlueCursorView& view() const { return *manager.overlayWindows().first()->view(); }

    // The delay is in seconds. The mark carries the screen's exact frame, by which a view picks
    // its marks, and an empty label leaves the mark's label unset.
    ScreenAnnotation annotation(ScreenAnnotation::Kind kind, double delay, QString label = {}) const
    {
        ScreenAnnotation mark;
        mark.kind = std::move(kind);
        mark.displayFrame = frame();
        mark.appearDelay = delay;
        if (!label.isEmpty())
            mark.label = label;
        return mark;
    }

    test::FakeClock clock;
    test::FakeOverlayState state;
    // Global, with y up: 100 points above the bottom of a screen that starts at 0.
    QPointF mouse{100, 100};
    // Declared last, so it is built after the clock, state and mouse it refers to and destroyed
    // before them.
    OverlayWindowManager manager;
};

} // namespace

TEST_P(OverlayWindowManagerTest, OneFreshWindowPerScreenOnEveryShow)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    manager.showOverlay(screens, &state);
    const QList<OverlayWindow*> first = manager.overlayWindows();
    ASSERT_EQ(first.size(), screens.size());
    EXPECT_TRUE(first.first()->isVisible());
    EXPECT_EQ(first.first()->geometry(), screens.first()->geometry());
    EXPECT_TRUE(first.first()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(first.first()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    manager.showOverlay(screens, &state);
    EXPECT_EQ(manager.overlayWindows().size(), screens.size());
    // The old window is hidden but not yet deleted here, as the next line still reads it. Being
    // alive, it also keeps its address, so a different pointer proves a new window.
    EXPECT_NE(manager.overlayWindows().first(), first.first());
    EXPECT_FALSE(first.first()->isVisible());

    // A show with no screens still replaces the previous windows and leaves none.
    manager.showOverlay({}, &state);
    EXPECT_TRUE(manager.overlayWindows().isEmpty());
    manager.hideOverlay();
    EXPECT_FALSE(manager.isShowingOverlay());
}

TEST_P(OverlayWindowManagerTest, FadeKeepsTheOldWindowsAwayFromANewShow)
{
    manager.showOverlay({screen()}, &state);
    // A QPointer turns null when its window is deleted, so the window can be watched after the
    // manager has let go of it.
    QPointer<OverlayWindow> fading = manager.overlayWindows().first();
    manager.fadeOutOverlay(0.4);
    EXPECT_TRUE(manager.overlayWindows().isEmpty());
    manager.showOverlay({screen()}, &state);
    manager.hideOverlay(); // the fading window is no longer the manager's: its fade goes on
    manager.showOverlay({screen()}, &state);
    OverlayWindow* fresh = manager.overlayWindows().first();

    // Half of the 0.4 s fade: the opacity must be strictly between its ends, while the new window
    // stays opaque.
    clock.advance(200ms);
    ASSERT_TRUE(fading);
    EXPECT_TRUE(fading->isVisible());
    EXPECT_LT(fading->windowOpacity(), 1.0);
    EXPECT_GT(fading->windowOpacity(), 0.0);
    EXPECT_EQ(fresh->windowOpacity(), 1.0);
    // 450 ms in all, past the end of the fade. Whether the old window is already deleted or just
    // hidden makes no difference.
    clock.advance(250ms);
    EXPECT_TRUE(!fading || !fading->isVisible());
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(fresh->windowOpacity(), 1.0);
}

TEST_P(OverlayWindowManagerTest, WindowsStillFadingGoWithTheManager)
{
    QPointer<OverlayWindow> fading;
    {
        // A manager of its own in a block, so that its destructor runs 100 ms into a 400 ms fade.
        OverlayWindowManager leaving(
            OverlayWindowManager::Environment{&clock, [this] { return mouse; }, [] { return GetParam(); }});
        leaving.showOverlay({screen()}); // drawing the manager's own resting state
        fading = leaving.overlayWindows().first();
        leaving.fadeOutOverlay(0.4);
        clock.advance(100ms);
        ASSERT_TRUE(fading && fading->isVisible());
    }
    // No event loop runs after the block, so the destructor itself must have deleted the window; a
    // deferred deletion would leave the pointer set.
    EXPECT_TRUE(fading.isNull());
}

TEST_P(OverlayWindowManagerTest, ACursorFollowsReportedMovesAndPollsOnlyWithoutThem)
{
    for (const bool refuses : {false, true}) {
        // The fake monitor writes the requested event and the handler here, and the test calls
        // that handler to report a move. It is declared before the manager, so it outlives it.
        test::MonitorRecord motion;
        motion.refuses = refuses;
        OverlayWindowManager::Environment environment{&clock, [this] { return mouse; }, [] { return GetParam(); }};
        environment.pointerMotion = std::make_unique<test::FakeClickMonitor>(motion);
        OverlayWindowManager reporting(std::move(environment));
        reporting.showOverlay({screen()}, &state);
        BlueCursorView& overlay = *reporting.overlayWindows().first()->view();
        clock.advance(3s); // the dot settles beside the still mouse
        // With a working monitor a settled dot leaves no timer pending; when the monitor refuses,
        // polling has to go on and keeps one.
        EXPECT_EQ(clock.pendingCount() > 0, refuses) << "refused: " << refuses;
        if (refuses)
            continue;
        EXPECT_EQ(motion.event, GlobalClickMonitor::Event::pointerMoved);

        // In y-up coordinates topLeft() is the corner with the smallest y, so this mouse is 300
        // above the bottom, or at height - 300 in the view. A single 16 ms step brings the dot to
        // its offset of (35, 25) from there.
        mouse = frame().topLeft() + QPointF(400, 300);
        motion.handler();
        motion.handler(); // moves between two frames make one step
        EXPECT_EQ(clock.pendingCount(), 1);
        clock.advance(16ms);
        // Beside the mouse, in the screen's own space (y up).
        EXPECT_EQ(overlay.cursor().cursorPosition(), QPointF(435, frame().height() - 300 + 25));

        reporting.hideOverlay();
        EXPECT_FALSE(motion.handler) << "no overlay, no monitor";
    }
}

// Records the area of every paint a widget receives.
class PaintAreas : public QObject {
public:
    QList<QRect> areas;

protected:
    // Looks at paints without consuming them: returning false lets the widget draw as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas.append(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
};

TEST_P(OverlayWindowManagerTest, AMovingDotRepaintsOnlyAroundItselfAndLeavesNoTrail)
{
    manager.showOverlay({screen()}, &state);
    OverlayWindow& window = *manager.overlayWindows().first();
    // Frame by frame, each frame's paint delivered before the next.
    const auto settle = [&] {
        // 200 frames of 16 ms make 3.2 s. Processing events inside the loop matters: otherwise Qt
        // would merge the updates of several frames into one paint, and its area would say nothing
        // about a single step.
        for (int frame = 0; frame < 200; ++frame) {
            clock.advance(16ms);
            QCoreApplication::processEvents();
        }
    };
    settle();
    // What the window shows against what the view draws afresh: a trail would be in the first only.
    // (The window's picture has no alpha: the view's is laid over black to match it. Soft edges
    // blend differently in the two pictures, so only the solid drawing without a compositor is
    // compared pixel by pixel.)
    const auto showsWhatItDraws = [&] {
        if (GetParam())
            return true;
        const QImage shown = screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QImage drawn(shown.size(), QImage::Format_RGB32);
        drawn.fill(Qt::black);
        QPainter(&drawn).drawPixmap(0, 0, view().grab());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor a = shown.pixelColor(x, y);
                const QColor b = drawn.pixelColor(x, y);
                // The largest difference of the three channels may be 2, which absorbs rounding
                // between the two pictures.
                if (std::max(
                        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())})
                    > 2)
                    return false;
            }
        }
        return true;
    };
    const QPoint before = view().cursor().cursorPosition().toPoint();
    ASSERT_TRUE(showsWhatItDraws());

    PaintAreas paints;
    // Installed once the overlay has settled, so the first paint of the whole view is not
    // recorded.
    view().installEventFilter(&paints);
    mouse = frame().topLeft() + QPointF(frame().width() - 300, 300);
    settle();
    // Removed before the next comparison, because grab() paints the whole view and would add that
    // area to the list.
    view().removeEventFilter(&paints);
    // Guards the checks below: a dot that hardly moved would have small paints and no trail in any
    // case.
    ASSERT_GT(QLineF(before, view().cursor().cursorPosition()).length(), 300);
    ASSERT_FALSE(paints.areas.isEmpty());
    const double screenArea = frame().width() * frame().height();
    for (const QRect& area : paints.areas)
        EXPECT_LT(area.width() * area.height(), screenArea / 4) << area.width() << "x" << area.height();
    EXPECT_TRUE(showsWhatItDraws()) << "a trail where the dot was";
}

TEST_P(OverlayWindowManagerTest, MarksOfTheScreenAppearAfterTheirDelays)
{
    const ScreenAnnotation box = annotation(ScreenAnnotation::Box{{100, 200, 300, 100}}, 0.35, QStringLiteral("Save"));
    const ScreenAnnotation arrow = annotation(ScreenAnnotation::Arrow{QPointF(600, 500), {500, 300}}, 1.05);
    ScreenAnnotation elsewhere = annotation(ScreenAnnotation::Box{{10, 10, 50, 50}}, 0);
    // Frames are compared exactly, so this mark is dropped and two of the three remain.
    elsewhere.displayFrame.adjust(0, 0, 0.5, 0); // a fraction of a point off: no screen's
    state.setAnnotations({box, arrow, elsewhere});
    manager.showOverlay({screen()}, &state);
    const BlueCursorView& overlay = view();
    ASSERT_EQ(overlay.annotationsView().annotations().size(), 2);

    // Asks for the state at the view's own time, which follows the fake clock.
    const auto progress = [&](const ScreenAnnotation& mark) {
        return overlay.annotationsView().drawProgress(mark, overlay.now());
    };
    const auto caption = [&](const ScreenAnnotation& mark) {
        return overlay.annotationsView().captionOpacity(mark, overlay.now());
    };
    // 10 ms before the box's delay of 0.35 s, then 10 ms after it. The caption comes later than
    // the first part of the outline.
    clock.advance(340ms);
    EXPECT_EQ(progress(box), 0);
    clock.advance(20ms);
    EXPECT_GT(progress(box), 0);
    EXPECT_EQ(caption(box), 0);
    // Reaches 360 + 690 = 1050 ms: 0.7 s after its start the box is complete, while the arrow, due
    // at exactly this moment, is still at 0.
    clock.advance(690ms); // 1.05 s
    EXPECT_EQ(progress(box), 1);
    EXPECT_GT(caption(box), 0);
    EXPECT_EQ(progress(arrow), 0);
    clock.advance(150ms); // 1.2 s
    EXPECT_EQ(caption(box), 1);
    EXPECT_GT(progress(arrow), 0);
    clock.advance(600ms); // 1.8 s
    EXPECT_EQ(progress(arrow), 1);

    // A mark kept in a new list keeps its state; a new one starts from nothing.
    const ScreenAnnotation later = annotation(ScreenAnnotation::Oval{{700, 100, 50, 50}}, 0);
    // The box is a copy of the mark shown before, so its drawing isn't started again, whereas the
    // oval's delay counts from this change.
    state.setAnnotations({box, later});
    EXPECT_EQ(progress(box), 1);
    EXPECT_EQ(progress(later), 0);
    clock.advance(700ms);
    EXPECT_EQ(progress(later), 1);
}

TEST_P(OverlayWindowManagerTest, TheRingNeverCoversTheLabel)
{
    const QString label = QStringLiteral("1 of 3: File");
    manager.showOverlay({screen()}, &state);
    state.startTour({{frame().center(), frame(), label}});
    // The flight and the text both take time, so the clock moves in 10 ms steps until the whole
    // label is there. After 300 steps, 3 s, the loop gives up and the assertion below reports it.
    for (int frames = 0; frames < 300 && view().cursor().navigationBubbleText() != label; ++frames)
        clock.advance(10ms);
    ASSERT_EQ(view().cursor().navigationBubbleText(), label);
    clock.advance(1s); // the bubble has popped to its full size

    // The label's white letters, counted through a whole cycle of the ring as it widens past them.
    const QPointF corner = CursorPlacement::bubbleCentre(view().cursor().cursorPosition(), {});
    const QRect letters(corner.toPoint(), QSize(110, 22));
    QList<int> whiteCounts;
    // 70 pictures 20 ms apart. The least count must be above 0, or a label that never showed would
    // pass; equal least and greatest counts mean the ring hid no letter in any picture.
    for (auto elapsed = 0ms; elapsed < 1400ms; elapsed += 20ms) {
        const QImage image = view().grab(letters).toImage();
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                white += pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200;
            }
        whiteCounts.append(white);
        clock.advance(20ms);
    }
    ASSERT_GT(*std::min_element(whiteCounts.begin(), whiteCounts.end()), 0);
    EXPECT_EQ(*std::min_element(whiteCounts.begin(), whiteCounts.end()),
              *std::max_element(whiteCounts.begin(), whiteCounts.end()));
}

TEST_P(OverlayWindowManagerTest, ABoxIsDashedAndAnArrowSolidOnEitherDesktop)
{
    // The arrow is level, so one row of pixels follows its whole shaft.
    state.setAnnotations({annotation(ScreenAnnotation::Box{{100, 200, 300, 100}}, 0),
                          annotation(ScreenAnnotation::Arrow{QPointF(450, 450), {750, 450}}, 0)});
    manager.showOverlay({screen()}, &state);
    clock.advance(1s);
    // The clear stretches along a line of the mark, its glow included.
    const auto gaps = [&](const QRect& line) {
        const QImage image = view().grab(line).toImage();
        int count = 0;
        bool inGap = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool clear = qAlpha(image.pixel(x, 0)) == 0;
            // Counts a gap at its first clear pixel only, however wide the gap is.
            count += clear && !inGap;
            inGap = clear;
        }
        return count;
    };
    // 9 points on and 6 off: about 13 gaps along 200 points of the box's top edge.
    EXPECT_GE(gaps(QRect(150, 200, 200, 1)), 10);
    // The row runs from x 470 to 729, inside both ends of the arrow and clear of its barbs.
    EXPECT_EQ(gaps(QRect(470, 450, 260, 1)), 0);
}

TEST_P(OverlayWindowManagerTest, MarksLeaveThePanelsPlaceToIt)
{
    state.setAnnotations({annotation(ScreenAnnotation::Box{{100, 200, 300, 100}}, 0)});
    manager.showOverlay({screen()}, &state);
    clock.advance(1s);
    const QPoint origin = view().mapToGlobal(QPoint(0, 0));
    // Covers x 90 to 249, with 10 points to spare outside the box's outline; the area of equal
    // size beside it holds the right half.
    const QRect underPanel(100 - 10, 200 - 10, 160, 130); // the box's left half, in the view
    const auto inked = [&](const QRect& area) {
        const QImage image = view().grab(area).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    };
    const QRect beside = underPanel.translated(underPanel.width(), 0);
    // The place must hold ink beforehand, or the count of 0 under the panel would prove nothing.
    ASSERT_GT(inked(underPanel), 0);

    OwnWindow panel(Qt::Tool | Qt::FramelessWindowHint);
    // Marks this window as one the overlay must give way to. No time passes between showing or
    // hiding it and the counts below, so the view has to react at once.
    panel.setCoversOthers();
    panel.setGeometry(underPanel.translated(origin));
    panel.show();
    EXPECT_EQ(inked(underPanel), 0);
    EXPECT_GT(inked(beside), 0);
    // Without compositing the drawn region gives the window its shape, so the panel's place must
    // be missing from it as well as from the picture.
    if (!GetParam()) {
        EXPECT_FALSE(view().drawnRegion().intersects(underPanel)) << "the window's shape leaves it out";
    }

    panel.hide();
    EXPECT_GT(inked(underPanel), 0);
}

TEST_P(OverlayWindowManagerTest, ATourLabelShowsBesideItsPointerWhereThePanelCoversItsPlace)
{
    const QString label = QStringLiteral("2 of 3: The document");
    manager.showOverlay({screen()}, &state);
    state.startTour({{frame().center(), frame(), label}});
    for (int frames = 0; frames < 300 && view().cursor().navigationBubbleText() != label; ++frames)
        clock.advance(10ms);
    ASSERT_EQ(view().cursor().navigationBubbleText(), label);
    clock.advance(1s);

    // The panel, still open from the request before, covers where the label goes but not the dot.
    const QPoint dot = view().cursor().cursorPosition().toPoint();
    // Starts 12 points right of and below the dot: the dot stays free, and the bubble's usual
    // place below and right of it is covered.
    const QRect panelPlace(dot + QPoint(12, 12), QSize(420, 300));
    OwnWindow panel(Qt::Tool | Qt::FramelessWindowHint);
    panel.setCoversOthers();
    panel.setGeometry(panelPlace.translated(view().mapToGlobal(QPoint(0, 0))));
    panel.show();
    clock.advance(1s);

    // The label's white letters, beside the dot and off the panel.
    const QRect beside(dot - QPoint(200, 120), QSize(400, 240));
    const QImage image = view().grab(beside).toImage();
    int letters = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The picture's pixels count from the grabbed area's corner; adding that corner gives
            // view coordinates, in which the panel's place is known.
            letters += pixel.alpha() > 0 && pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200
                && !panelPlace.contains(beside.topLeft() + QPoint(x, y));
        }
    EXPECT_GT(letters, 0);
}

// A composited window is translucent instead.
using ShapedOverlayTest = OverlayWindowManagerTest;

TEST_P(ShapedOverlayTest, WindowCoversOnlyWhatItDraws)
{
    state.setAnnotations({annotation(ScreenAnnotation::Box{{100, 200, 300, 100}}, 0)});
    manager.showOverlay({screen()}, &state);
    clock.advance(1s);
    const QRegion drawn = view().drawnRegion();
    // The dot beside the mouse (local (100, frame height - 100) plus its offset) and the box's outline.
    const QPointF dot = GlobalCoordinates::toScreenLocal(frame(), mouse) + QPointF(35, 25);
    EXPECT_TRUE(drawn.contains(dot.toPoint()));
    // A strip across the box's left edge, 20 points tall: longer than a dash and gap of 15, so it
    // can't fall wholly into a gap.
    EXPECT_TRUE(drawn.intersects(QRect(99, 240, 3, 20)));
    EXPECT_FALSE(drawn.contains(QPoint(250, 250))); // inside the box
    EXPECT_FALSE(drawn.contains(QPoint(600, 50))); // nothing there
}

// The value is what the fixture's compositing lambda returns; the generator puts a readable word
// for it into the test's name.
INSTANTIATE_TEST_SUITE_P(Desktops, OverlayWindowManagerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Composited" : "Shaped"; });
// False alone: with a compositor the shape of the window plays no part.
INSTANTIATE_TEST_SUITE_P(WithoutCompositing, ShapedOverlayTest, ::testing::Values(false));
