/*
 * Checks the region lasso without a real keyboard or pointer, from the box arithmetic through the
 * fading trail to the whole gesture. The gesture tests work through a controller whose key source,
 * pointer, capture and toasts are replaced by the fixture, with time on a fake clock. They hold
 * Alt, move the pointer step by step, release, and let the delayed capture settle, in that order.
 * The outcome is read from the recorded regions and toasts and from the begin, completion and
 * abandon signals.
 */
#include "overlay/panels/LassoRegion.h"
#include "overlay/panels/YorbLassoPanel.h"
#include "overlay/panels/YorbLassoView.h"
#include "overlay/panels/YorbRegionFocusController.h"
#include "overlay/windows/CompanionOverlayState.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/KeyModifierFlags.h"
#include "shortcuts/FakeShortcutSources.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Points are relative to the screen's corner while the region is global, which the screen starting
// at x 1440 brings out.
TEST(LassoRegion, GrowsTheBoxOfEveryPointAndDropsSlipsOfTheHand)
{
    const QRectF screen(1440, 0, 1280, 800);
    struct Case {
        QList<QPointF> points;
        std::optional<QRectF> region;
    };
    // In the first case x runs from 100 to 300 and y from 200 to 260, so the box is 200 by 60.
    // Moved by 1440 and grown by 10 on each side it becomes (1530, 190) with size 220 by 80. A box
    // of exactly 8 by 8 still counts and may reach past the screen's edge; 7.9 in either direction
    // gives no region, as do one point or none.
    const Case cases[] = {
        {{{100, 200}, {300, 260}, {180, 230}}, QRectF(1530, 190, 220, 80)},
        {{{0, 0}, {8, 8}}, QRectF(1430, -10, 28, 28)},
        {{{0, 0}, {7.9, 100}}, std::nullopt},
        {{{0, 0}, {100, 7.9}}, std::nullopt},
        {{{50, 50}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LassoRegion::capturedRegion(c.points, screen), c.region) << c.points.size() << " points";
}

// The argument is a segment's age in seconds. The values fit a straight fall from 1 at 0.35 to 0
// at 0.8: at 0.575 that is (0.8 - 0.575) / 0.45 = 0.5, and at 0.796 about 0.009, which is cut to
// 0.
TEST(LassoTrail, FadesFromItsOldestEnd)
{
    EXPECT_DOUBLE_EQ(YorbLassoView::segmentAlpha(0), 1);
    EXPECT_DOUBLE_EQ(YorbLassoView::segmentAlpha(0.35), 1);
    EXPECT_NEAR(YorbLassoView::segmentAlpha(0.575), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(YorbLassoView::segmentAlpha(0.796), 0); // at most 0.01: not drawn
    EXPECT_DOUBLE_EQ(YorbLassoView::segmentAlpha(0.9), 0);
}

TEST(LassoTrail, KeepsPointsFourApartAndPrunesAfterPointEightSeconds)
{
    test::FakeClock clock;
    QPointF pointer(0, 0);
    YorbLassoView view(QRectF(0, 0, 800, 600), clock, [&] { return pointer; });
    view.startFadeTimer();
    // (12, 11) is about 2.2 away from (10, 10) and is skipped; the next two lie 10 and 20 from the
    // last point kept.
    for (const QPointF p : {QPointF(10, 10), QPointF(12, 11), QPointF(20, 10), QPointF(20, 30)}) {
        pointer = p;
        clock.advance(16ms);
    }
    EXPECT_EQ(view.allDrawnPoints(), (QList<QPointF>{{10, 10}, {20, 10}, {20, 30}}));
    EXPECT_EQ(view.trail().size(), 3);
    clock.advance(800ms);
    EXPECT_EQ(view.trail().size(), 1); // pruned 30 times a second: the last point is not yet 0.8 s old
    // Longer than one pruning interval of about 33 ms, so the last point is sure to be looked at
    // again.
    clock.advance(40ms);
    EXPECT_TRUE(view.trail().isEmpty());
    // Pruning shortens only the visible trail; the full list of points outlives the fading.
    EXPECT_EQ(view.allDrawnPoints().size(), 3);
}

// The gesture on the offscreen screen, with a hand-driven keyboard, pointer and capture.
class RegionFocusTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    CompanionOverlayState state;
    // Points into the source that the controller owns, so it is null until makeKeySource has run
    // and must not be used after the controller is gone.
    test::FakeKeySource* keys = nullptr;
    QPointF pointer = screenFrame().center();
    QList<QRectF> captured;
    bool captureFails = false;
    QStringList toasts;
    QSignalSpy begun{&state, &CompanionOverlayState::regionFocusBeginRequested};
    QSignalSpy completed{&state, &CompanionOverlayState::regionFocusCompletionRequested};
    QSignalSpy abandoned{&state, &CompanionOverlayState::regionFocusAbandonRequested};
    // Declared last because environment() runs while the fixture is being constructed and its
    // callbacks use the members above.
    YorbRegionFocusController controller{state, clock, environment()};

    void SetUp() override { controller.start(); }

    static QRectF screenFrame() { return GlobalCoordinates::current().frameOf(QGuiApplication::primaryScreen()); }

    YorbRegionFocusController::Environment environment()
    {
        YorbRegionFocusController::Environment e;
        e.makeKeySource = [this](const QSet<quint32>&) {
            auto source = std::make_unique<test::FakeKeySource>();
            // Keeps a plain pointer before ownership passes to the controller, so the tests can
            // still feed it modifier changes.
            keys = source.get();
            return source;
        };
        e.capture = [this](QRectF region) -> QCoro::Task<Result<QByteArray>> {
            // Recorded before the outcome is chosen, so a failed capture still shows that it was
            // attempted.
            captured.append(region);
            if (captureFails)
                co_return Result<QByteArray>::failure(Error::plain(QStringLiteral("CompanionScreenCapture"), 2,
                                                                   QStringLiteral("Region is empty or off-screen")));
            co_return Result<QByteArray>::success(QByteArrayLiteral("jpeg"));
        };
        // Read anew at each call, so a change to the member is seen at the next tick.
        e.pointer = [this] { return pointer; };
        e.composited = [] { return true; };
        e.showToast = [this](const QString& icon, const QString& title, const QString& subtitle) {
            toasts << icon << title << subtitle;
        };
        return e;
    }

    // 200 ms is enough for the hold to count. The event loop is run afterwards for work that was
    // queued rather than done at once.
    void holdAlt()
    {
        keys->flags(KeyModifierFlags::option);
        clock.advance(200ms);
        QCoreApplication::processEvents();
    }
    void releaseAlt()
    {
        keys->flags(0);
        QCoreApplication::processEvents();
    }
    // Offsets are from the centre of the screen. The pointer is set before the clock moves,
    // because the tick is what samples it.
    void circle(const QList<QPointF>& offsets)
    {
        for (const QPointF& offset : offsets) {
            pointer = screenFrame().center() + offset;
            clock.advance(16ms);
        }
    }
    // Steps the clock until no timer is left, whatever the capture delay is. A repeating timer
    // would keep this loop running, so it is called after the lasso has closed.
    void settleCapture()
    {
        while (clock.pendingCount() > 0)
            clock.advance(10ms);
        QCoreApplication::processEvents();
    }
};

TEST_F(RegionFocusTest, CirclingAndReleasingHandsTheGrownBoxToTheCompanion)
{
    holdAlt();
    ASSERT_NE(controller.lassoPanel(), nullptr);
    EXPECT_EQ(begun.count(), 1);
    EXPECT_EQ(controller.lassoView()->strokeColor, state.cursorColor().color());
    circle({{-50, -30}, {50, -30}, {50, 40}, {-50, 40}});
    releaseAlt();
    EXPECT_EQ(controller.lassoPanel(), nullptr);
    EXPECT_TRUE(captured.isEmpty()); // the screen redraws without the lasso first
    settleCapture();
    const QPointF centre = screenFrame().center();
    ASSERT_EQ(captured.size(), 1);
    // The offsets span 100 by 70 from (-50, -30); grown by 10 on each side that is 120 by 90 from
    // (-60, -40).
    EXPECT_EQ(captured[0], QRectF(centre.x() - 60, centre.y() - 40, 120, 90));
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed[0][0].toByteArray(), "jpeg");
    EXPECT_EQ(abandoned.count(), 0);
}

TEST_F(RegionFocusTest, EscapeAbandonsAtOnceAndTheReleaseDoesNothing)
{
    holdAlt();
    circle({{-50, -30}, {50, 40}});
    // Alt is still held at this point, so the key arrives with the Alt modifier and must be
    // recognised all the same.
    QTest::keyClick(controller.lassoView(), Qt::Key_Escape, Qt::AltModifier);
    EXPECT_EQ(controller.lassoPanel(), nullptr);
    EXPECT_EQ(abandoned.count(), 1);
    releaseAlt();
    settleCapture();
    EXPECT_TRUE(captured.isEmpty());
    EXPECT_EQ(completed.count(), 0);
    // Still 1: the release after Escape must not report the gesture as abandoned a second time.
    EXPECT_EQ(abandoned.count(), 1);
}

// The scribble is 40 high but only 5 wide, below the minimum of 8, so it ends without a capture or
// a message.
TEST_F(RegionFocusTest, ASmallScribbleIsAbandonedSilently)
{
    holdAlt();
    circle({{0, 0}, {5, 40}});
    releaseAlt();
    settleCapture();
    EXPECT_TRUE(captured.isEmpty());
    EXPECT_EQ(abandoned.count(), 1);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(RegionFocusTest, AFailedCaptureAbandonsWithAToast)
{
    captureFails = true;
    holdAlt();
    circle({{-50, -30}, {50, 40}});
    releaseAlt();
    settleCapture();
    EXPECT_EQ(captured.size(), 1);
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(abandoned.count(), 1);
    // Each toast adds three strings, icon, title and subtitle, so this also proves that there was
    // exactly one.
    EXPECT_EQ(toasts,
              (QStringList{"exclamationmark.triangle", "Couldn't capture that region", "Try circling it again"}));
}

// Alt is never released here: stop() itself has to close the lasso and report the end of the
// gesture.
TEST_F(RegionFocusTest, StoppingTheCompanionMidGestureAbandonsIt)
{
    holdAlt();
    controller.stop();
    EXPECT_EQ(controller.lassoPanel(), nullptr);
    EXPECT_EQ(abandoned.count(), 1);
}

} // namespace
