/*
 * Checks how the tags of a model's reply become places on the screens, and how tours and marks
 * then reach the overlay. The placement tests pass plain values to TagPlacement, which picks a
 * capture for each tag, scales the pixels and writes to a log that the tests read back. The tour
 * tests join a PointerTour, a ScreenAnnotationPublisher and the voice state in one
 * CompanionCursorState, and mostly read the results and change signals through it. A fake click
 * monitor and a fake clock stand in for the desktop and for time, so clicks and timeouts happen
 * when a test says so.
 */
#include "companion/pointing/PointerTour.h"
#include "companion/FakeSpeechParts.h"
#include "companion/pointing/CompanionCursorState.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "companion/pointing/TagPlacement.h"
#include "core/YorbDebugLog.h"
#include "overlay/windows/CompanionOverlayState.h"
#include "support/FakeClickMonitor.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace kolvi {
namespace {

// A 1568×980 screenshot of a 1512×945 screen; the primary screen's frame starts at the origin.
CompanionScreenCapture capture(QRectF frame, bool isCursorScreen = false)
{
    CompanionScreenCapture c;
    c.isCursorScreen = isCursorScreen;
    c.displayWidthInPoints = int(frame.width());
    c.displayHeightInPoints = int(frame.height());
    c.displayFrame = frame;
    c.screenshotWidthInPixels = 1568;
    c.screenshotHeightInPixels = 980;
    return c;
}

const QRectF primary(0, 0, 1512, 945);
// Sits directly to the right of the primary screen, so its global x runs from 1512 to 3024.
const QRectF right(1512, 0, 1512, 945);

RawPointingTag point(double x, double y, std::optional<QString> label = std::nullopt,
                     std::optional<qint64> screen = std::nullopt)
{
    return {QPointF(x, y), std::move(label), screen};
}

// The placements write their lines to a log of the test's own.
class TagPlacementTest : public testing::Test {
protected:
    // The log's text since `from` characters, once every line so far is written.
    QString logSince(qsizetype from) { return log.text().mid(from); }

    // Declared before the log, which is built from it.
    test::FakeClock clock;
    test::TestLog log{clock};
};

// Pixels count down from the top of the screenshot while global points count up from the bottom of
// the screen, so y is flipped as well as scaled. The middle pixel (784, 490) gives x = 784 × 1512
// / 1568 = 756 and y = 945 − 490 × 945 / 980 = 472.5.
TEST_F(TagPlacementTest, PixelsBecomeGlobalPointsOfTheirScreenClampedIntoTheScreenshot)
{
    struct Case {
        QPointF pixel;
        QPointF global;
    };
    const Case cases[] = {
        {{1568, 0}, {1512, 945}}, // top right
        {{0, 980}, {0, 0}}, // bottom left
        {{3000, 2000}, {1512, 0}}, // outside: the nearest corner
        {{784, 490}, {756, 472.5}}, // the middle
    };
    for (const Case& c : cases) {
        const QPointF global = TagPlacement::pointingLocation(c.pixel, capture(primary));
        // The scaling is done in floating point, so the results are compared within a tiny margin.
        EXPECT_NEAR(global.x(), c.global.x(), 1e-9) << c.pixel.x();
        EXPECT_NEAR(global.y(), c.global.y(), 1e-9) << c.pixel.y();
    }
}

// Screen numbers count from 1, so 0 and 7 match no capture here and fall back to the cursor's
// screen. The result points into the list passed in, which must therefore outlive it.
TEST_F(TagPlacementTest, ATagBelongsToItsNumberedScreenElseToTheCursorScreen)
{
    const QList<CompanionScreenCapture> two{capture(primary), capture(right, true)};
    EXPECT_EQ(TagPlacement::screenCapture(1, two), &two[0]);
    EXPECT_EQ(TagPlacement::screenCapture(2, two), &two[1]);
    EXPECT_EQ(TagPlacement::screenCapture(7, two), &two[1]);
    EXPECT_EQ(TagPlacement::screenCapture(0, two), &two[1]);
    EXPECT_EQ(TagPlacement::screenCapture(std::nullopt, two), &two[1]);
    // With no cursor screen there is nothing to fall back to, and the answer is null instead of
    // some other screen.
    const QList<CompanionScreenCapture> noCursor{capture(primary), capture(right)};
    EXPECT_EQ(TagPlacement::screenCapture(3, noCursor), nullptr);
    EXPECT_EQ(TagPlacement::screenCapture(std::nullopt, {}), nullptr);
}

TEST_F(TagPlacementTest, ThreeTagsOnScreensOneTwoAndSevenMakeALabelledTour)
{
    const QList<CompanionScreenCapture> two{capture(primary), capture(right, true)};
    const QList<PointingStep> stops =
        TagPlacement::tourStops({point(0, 0, QStringLiteral("File"), 1), point(0, 0, std::nullopt, 2),
                                 point(0, 0, QStringLiteral("Export"), 7)},
                                two, log.log);
    ASSERT_EQ(stops.size(), 3);
    // With several stops the label gives the place in the tour, followed by the tag's own label if
    // it has one.
    EXPECT_EQ(stops[0].bubbleLabel, QStringLiteral("1 of 3: File"));
    EXPECT_EQ(stops[1].bubbleLabel, QStringLiteral("2 of 3"));
    EXPECT_EQ(stops[2].bubbleLabel, QStringLiteral("3 of 3: Export"));
    EXPECT_EQ(stops[0].displayFrame, primary);
    EXPECT_EQ(stops[2].displayFrame, right);
    // Screen 7 does not exist, so the stop lands on the cursor's screen. Pixel (0, 0) is that
    // screen's top left, at x = 1512 and y = 945 in global points.
    EXPECT_EQ(stops[2].screenLocation, QPointF(1512, 945));
}

TEST_F(TagPlacementTest, UnplaceableTagsAreSkippedAndASingleStopKeepsItsOwnLabel)
{
    const QList<CompanionScreenCapture> one{capture(primary)};
    // No coordinate, and no capture for screen 3 (no cursor screen): one stop is left.
    const QList<PointingStep> stops = TagPlacement::tourStops(
        {RawPointingTag{}, point(10, 10, std::nullopt, 3), point(10, 10, std::nullopt, 1)}, one, log.log);
    ASSERT_EQ(stops.size(), 1);
    // Places are counted over the stops that remain, not over the tags given. A lone stop gets no
    // "1 of 1" and keeps its own label, here none.
    EXPECT_EQ(stops[0].bubbleLabel, std::nullopt);
    EXPECT_TRUE(TagPlacement::tourStops({point(1, 1, QStringLiteral("Save"))}, {}, log.log).isEmpty());
}

TEST_F(TagPlacementTest, DrawingTagsScaleIntoTheirScreensOwnPointsWithoutClamping)
{
    // The display size is changed but the frame stays 1512×945, so the expected numbers show that
    // marks scale by the display size: 784 / 1568 and 735 / 980.
    CompanionScreenCapture half = capture(primary, true);
    half.displayWidthInPoints = 784; // sx 0.5
    half.displayHeightInPoints = 735; // sy 0.75
    const QList<CompanionScreenCapture> captures{half};
    const auto place = [&](RawAnnotationTag::Kind kind) {
        const std::optional<ScreenAnnotation> a =
            TagPlacement::makeScreenAnnotation({kind, QStringLiteral("x"), std::nullopt}, captures, log.log);
        EXPECT_TRUE(a);
        EXPECT_EQ(a->displayFrame, primary);
        EXPECT_EQ(a->appearDelay, 0);
        return a->kind;
    };
    // Marks stay in their screen's own points and y is not flipped: 20 × 0.75 = 15 from the top.
    EXPECT_EQ(place(RawAnnotationTag::Box{10, 20, 100, 40}),
              ScreenAnnotation::Kind(ScreenAnnotation::Box{QRectF(5, 15, 50, 30)}));
    // A circle of diameter 20 centred at (50, 75): the horizontal scale serves both axes.
    EXPECT_EQ(place(RawAnnotationTag::Oval{100, 100, 20}),
              ScreenAnnotation::Kind(ScreenAnnotation::Oval{QRectF(40, 65, 20, 20)}));
    // An arrow without a starting point stays without one, and its tip is scaled like the other
    // points.
    EXPECT_EQ(place(RawAnnotationTag::Arrow{std::nullopt, QPointF(400, 300)}),
              ScreenAnnotation::Kind(ScreenAnnotation::Arrow{std::nullopt, QPointF(200, 225)}));
    // x = 4000 lies outside the 1568-pixel screenshot and still becomes 2000, where a pointing tag
    // would be pulled to the edge.
    EXPECT_EQ(place(RawAnnotationTag::Path{{QPointF(4000, 0), QPointF(2, 4)}}),
              ScreenAnnotation::Kind(ScreenAnnotation::Path{{QPointF(2000, 0), QPointF(1, 3)}}));
    // The tag names screen 2, but the one capture is screen 1 and is not the cursor's, so no mark
    // is made.
    EXPECT_FALSE(
        TagPlacement::makeScreenAnnotation({RawAnnotationTag::Box{0, 0, 1, 1}, {}, 2}, {capture(primary)}, log.log));
}

TEST_F(TagPlacementTest, AReplyGetsAtMostItsCapOfStopsAndMarksAndTheLogSaysWhatWent)
{
    const QList<CompanionScreenCapture> screens{capture(primary)};
    // An unplaceable tag (on a screen the turn lacks) first: it takes no place under the cap.
    QList<RawPointingTag> points{point(0, 0, std::nullopt, 2)};
    // Like the first point, this box names a screen that has no capture.
    QList<RawAnnotationTag> drawings{{RawAnnotationTag::Box{0, 0, 1, 1}, {}, 2}};
    for (int i = 0; i < 5000; ++i) {
        points.append(point(i % 1000, 10, std::nullopt, 1));
        drawings.append({RawAnnotationTag::Oval{double(i % 1000), 10, 5}, {}, 1});
    }
    // The length of the log so far, so the checks below read just the lines written from here on.
    const qsizetype from = logSince(0).size();

    const QList<PointingStep> stops = TagPlacement::tourStops(points, screens, log.log);
    ASSERT_EQ(stops.size(), TagPlacement::maxTourStops);
    EXPECT_EQ(stops.last().bubbleLabel, QStringLiteral("32 of 32"));
    // The unplaceable tag took no place, so stop 32 is the point made with i = 31.
    EXPECT_EQ(stops.last().screenLocation, TagPlacement::pointingLocation(QPointF(31, 10), screens[0]));
    const QList<ScreenAnnotation> marks = TagPlacement::screenAnnotations(drawings, screens, log.log);
    EXPECT_EQ(marks.size(), TagPlacement::maxMarks);

    const QString written = logSince(from);
    // 5000 placeable points less 32 kept leaves 4968. The unplaceable tag is not counted among the
    // dropped.
    EXPECT_TRUE(written.contains(QStringLiteral("a reply sets at most 32 tour stops: 4968 more POINT tag(s) dropped")))
        << written.right(500).toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("a reply sets at most 64 marks: 4936 more drawing tag(s) dropped")))
        << written.right(500).toStdString();

    // Up to the caps nothing goes.
    EXPECT_EQ(TagPlacement::tourStops(points.first(33), screens, log.log).size(), 32);
    // The first 65 entries are the unplaceable one and 64 good ones, just as the 33 above are one
    // and 32. Each list fills its cap exactly.
    EXPECT_EQ(TagPlacement::screenAnnotations(drawings.first(65), screens, log.log).size(), 64);
    // Starts where the earlier text ended, so the "dropped" lines of the first run are not read
    // again.
    EXPECT_FALSE(logSince(from + written.size()).contains(QStringLiteral("dropped")));
}

TEST_F(TagPlacementTest, NumbersTooLargeForAnyIntegerTypeAreLoggedAsWritten)
{
    const qsizetype from = logSince(0).size();
    const double huge = 1e20; // more digits than any 64-bit integer holds
    // Sizes are cut towards zero, so 7.9 is logged as 7 and -0.5 as 0 without a minus sign.
    // Converting a double of 1e20 to a 64-bit integer would be undefined, so the numbers have to
    // be written out without that step.
    ASSERT_TRUE(TagPlacement::makeScreenAnnotation({RawAnnotationTag::Box{huge, -huge, 7.9, -0.5}, {}, {}},
                                                   {capture(primary, true)}, log.log));
    EXPECT_TRUE(logSince(from).contains(QStringLiteral("model(100000000000000000000,-100000000000000000000 7×0)")))
        << logSince(from).toStdString();
}

class PointerTourTest : public testing::Test {
protected:
    // Runs the calls waiting in the event loop. A click is reported from there and not inside the
    // monitor's handler, so a test must call this before it counts clicks.
    void deliver() { QCoreApplication::processEvents(); }

    // The tour owns the fake monitor, while this record stays with the test. It is declared first
    // so that it outlives the monitor that writes to it.
    test::MonitorRecord monitor;
    PointerTour tour{std::make_unique<test::FakeClickMonitor>(monitor)};
    test::FakeClock clock;
    ScreenAnnotationPublisher annotations{clock};
    CompanionOverlayState voice;
    // Built from the three objects above it, so it has to come after them.
    CompanionCursorState cursor{voice, tour, annotations};
};

TEST_F(PointerTourTest, ATourPublishesItsStopsInTurnThroughTheOverlaysState)
{
    // Both stops share one location, so the second can be told from the first by its label and
    // stop number alone.
    const PointingStep a{QPointF(1, 1), primary, QStringLiteral("1 of 2")};
    const PointingStep b{QPointF(1, 1), primary, QStringLiteral("2 of 2")};
    int published = 0;
    QObject::connect(&cursor, &CursorOverlayState::pointingTargetChanged, [&] { ++published; });

    tour.startPointingTour({a, b});
    ASSERT_TRUE(cursor.pointingTarget());
    EXPECT_EQ(cursor.pointingTarget()->bubbleText, QStringLiteral("1 of 2"));
    EXPECT_TRUE(cursor.hasPendingPointingSteps());
    const quint64 firstStop = cursor.pointingTarget()->stopNumber;

    cursor.advancePointingTour();
    EXPECT_EQ(cursor.pointingTarget()->bubbleText, QStringLiteral("2 of 2"));
    // The number changes even though the location does not, which lets a reader of the target
    // notice a new stop at the same place.
    EXPECT_NE(cursor.pointingTarget()->stopNumber, firstStop);
    EXPECT_FALSE(cursor.hasPendingPointingSteps());
    EXPECT_TRUE(tour.isTourClickMonitorActive());

    cursor.advancePointingTour(); // after the last stop the tour ends
    EXPECT_FALSE(cursor.pointingTarget());
    EXPECT_FALSE(tour.isTourClickMonitorActive());
    // One signal for the first stop, one for the second and one for the end of the tour. The empty
    // tour below changes nothing and so adds none.
    EXPECT_EQ(published, 3);

    tour.startPointingTour({});
    EXPECT_FALSE(cursor.pointingTarget());
    EXPECT_EQ(published, 3);
}

TEST_F(PointerTourTest, AClickWhilePointingIsReportedOnceAndRemovesTheMonitor)
{
    int clicks = 0;
    QObject::connect(&tour, &PointerTour::tourClicked, [&] { ++clicks; });
    tour.startPointingTour({{QPointF(1, 1), primary, std::nullopt}});
    ASSERT_TRUE(monitor.handler);
    EXPECT_EQ(monitor.event, GlobalClickMonitor::Event::leftButtonDown);
    // A copy, because the tour clears the record's handler when it drops its monitor, and the test
    // needs to press twice.
    const std::function<void()> pressed = monitor.handler;
    pressed();
    pressed(); // a second press before the first one is handled
    deliver();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tour.isTourClickMonitorActive());
    EXPECT_FALSE(monitor.handler);
    // The stop stays until the follow-up replaces it.
    EXPECT_TRUE(tour.pointingTarget());
}

TEST_F(PointerTourTest, ATourTheDesktopGaveNoMonitorDoesNotBlockTheNextTour)
{
    // The fake now declines to watch for clicks. The stop is still shown, just without a monitor.
    monitor.refuses = true;
    tour.startPointingTour({{QPointF(1, 1), primary, std::nullopt}});
    EXPECT_TRUE(tour.pointingTarget());
    EXPECT_FALSE(tour.isTourClickMonitorActive());

    monitor.refuses = false;
    // The next tour must ask for a monitor again and not take the earlier refusal as final.
    tour.startPointingTour({{QPointF(2, 2), primary, std::nullopt}});
    EXPECT_TRUE(tour.isTourClickMonitorActive());
    EXPECT_TRUE(monitor.handler);
    EXPECT_EQ(monitor.event, GlobalClickMonitor::Event::leftButtonDown);
}

TEST_F(PointerTourTest, MarksClearThemselvesFourteenSecondsAfterTheLastSet)
{
    ScreenAnnotation mark;
    mark.kind = ScreenAnnotation::Box{QRectF(0, 0, 1, 1)};
    int published = 0;
    QObject::connect(&cursor, &CursorOverlayState::screenAnnotationsChanged, [&] { ++published; });

    annotations.setScreenAnnotations({mark});
    // The second set comes at 10 s. At 20 s the first set's 14 seconds are over but both marks
    // remain, and at 24 s, 14 seconds after the second set, they go.
    clock.advance(std::chrono::seconds(10));
    annotations.setScreenAnnotations({mark, mark}); // the count starts again
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(cursor.screenAnnotations().size(), 2);
    clock.advance(std::chrono::seconds(4));
    EXPECT_TRUE(cursor.screenAnnotations().isEmpty());
    // Two sets and one clearing.
    EXPECT_EQ(published, 3);

    annotations.setScreenAnnotations({}); // published, but nothing to clear later
    EXPECT_EQ(published, 4);
    EXPECT_FALSE(annotations.isClearPending());
    annotations.clearScreenAnnotations(); // an empty list is not published again
    EXPECT_EQ(published, 4);
}

TEST_F(PointerTourTest, TheCursorFollowsTheVoicePhase)
{
    EXPECT_EQ(cursor.voiceMode(), CursorOverlayState::VoiceMode::resting);
    voice.setVoiceState(CompanionVoiceState::listening);
    EXPECT_EQ(cursor.voiceMode(), CursorOverlayState::VoiceMode::listening);
    voice.setVoiceState(CompanionVoiceState::processing);
    EXPECT_EQ(cursor.voiceMode(), CursorOverlayState::VoiceMode::processing);
    voice.setVoiceState(CompanionVoiceState::awaitingUserStep);
    // While the app waits for the user to act, the cursor looks the same as when it is idle.
    EXPECT_EQ(cursor.voiceMode(), CursorOverlayState::VoiceMode::resting);
}

TEST_F(PointerTourTest, TheCursorTakesTheOverlaysColourAndTellsOfItsChange)
{
    int changes = 0;
    QObject::connect(&cursor, &CursorOverlayState::cursorColorChanged, [&] {
        ++changes;
        // Read inside the signal, so the new colour must be in place before the change is
        // announced.
        EXPECT_EQ(cursor.cursorColor(), YorbCursorColor(YorbCursorColor::red).color()) << "the new colour is read";
    });
    voice.setCursorColor(YorbCursorColor::red);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace kolvi
