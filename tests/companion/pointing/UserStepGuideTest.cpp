/*
 * Runs a UserStepGuide with the agent, screens, mouse and clock played by the test, and checks how
 * a step is shown, watched and resumed. A test publishes a request with agentAsks, moves the
 * pointer with mouse and advances the fake clock until the delayed resume reaches the fake agent.
 * That resume leads back through agentStepEnds, which tells the guide the step is over, so a click
 * on the target completes a full round trip. The checks then read the marks, pointing target,
 * voice state, watchdog and log.
 */
#include "companion/pointing/UserStepGuide.h"
#include "companion/FakeAgentSession.h"
#include "companion/FakePointing.h"
#include "companion/FakeSpeechParts.h"
#include "companion/pointing/PointerTour.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "companion/pointing/UserStepMarks.h"
#include "companion/state/VoiceStateWatchdog.h"
#include "core/YorbDebugLog.h"
#include "platform/x11/GlobalClickMonitor.h"
#include "support/FakeClickMonitor.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kolvi {
namespace {

using namespace std::chrono_literals;
using Event = GlobalClickMonitor::Event;

// Global frames: a 1920×1080 primary screen and a 1280×1024 one to its right, tops aligned.
const QRectF primary(0, 0, 1920, 1080);
// Global y grows upwards from the primary's bottom edge, so a screen's top is y plus height: 56 +
// 1024 = 1080 here, the same as the primary's. The expected targets rely on this: pixel row 600 of
// the primary is 300 points down, which gives y = 1080 − 300 = 780.
const QRectF secondary(1920, 56, 1280, 1024);

// A screenshot of the primary screen at 2 pixels per point.
CompanionScreenCapture primaryCapture()
{
    CompanionScreenCapture capture;
    capture.isCursorScreen = true;
    capture.displayWidthInPoints = 1920;
    capture.displayHeightInPoints = 1080;
    capture.displayFrame = primary;
    capture.screenshotWidthInPixels = 3840;
    capture.screenshotHeightInPixels = 2160;
    return capture;
}

UserClickRequest step(double x, double y, UserStepWaitMode waitFor = UserStepWaitMode::click)
{
    UserClickRequest request;
    request.x = x;
    request.y = y;
    request.label = QStringLiteral("Save it");
    request.waitFor = waitFor;
    return request;
}

UserClickRequest sized(UserClickRequest request, double width, double height)
{
    request.width = width;
    request.height = height;
    return request;
}

UserClickRequest drag(double toX, double toY)
{
    UserClickRequest request = step(800, 600, UserStepWaitMode::userSaysContinue);
    request.label = QStringLiteral("Drag it");
    request.toX = toX;
    request.toY = toY;
    return request;
}

// The companion's side of a user step, with the agent, the screens and the mouse played by the test.
class UserStepGuideTest : public testing::Test {
protected:
    UserStepGuideTest()
    {
        // Sends the end of a resumed step back to the guide as an empty request. Tests can
        // therefore expect the processing state right after the clock advance that delivers the
        // resume, without ending the step themselves.
        agent.onResumed = [this] { agentStepEnds(); };
    }

    // The agent publishes a step and the companion is told.
    void agentAsks(const UserClickRequest& request)
    {
        // The agent's state changes before the guide is told, here and in agentStepEnds, so a
        // guide that looks at the agent during the call finds it agreeing with the request.
        pending = request;
        guide.handleUserStepRequest(request);
    }
    // The agent's wait ends (by the guide, by speech or by a reset) and the companion is told.
    void agentStepEnds()
    {
        pending.reset();
        guide.handleUserStepRequest(std::nullopt);
    }
    // The monitor sees an event; the guide handles it after the monitor's own delivery.
    void mouse(QPointF at)
    {
        // The monitor's handler carries no position; the guide gets it from pointerLocation, so
        // the pointer has to be moved before the handler runs.
        pointer = at;
        ASSERT_TRUE(stepMonitor.handler);
        stepMonitor.handler();
        QCoreApplication::processEvents();
    }
    QString logText()
    {
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    std::optional<QPointF> target() const
    {
        const std::optional<PointingTarget> t = tour.pointingTarget();
        return t ? std::optional(t->screenLocation) : std::nullopt;
    }

    // Members are built in this order and destroyed in reverse, and later ones are given
    // references to earlier ones: the log needs the folder and clock, the agent needs agentCalls.
    // The guide has to stay last, so that it goes before the objects it works with.
    test::FakeClock clock;
    QTemporaryDir folder;
    YorbDebugLog log{folder.path(), clock};
    test::MonitorRecord tourMonitor;
    test::MonitorRecord stepMonitor;
    PointerTour tour{std::make_unique<test::FakeClickMonitor>(tourMonitor)};
    ScreenAnnotationPublisher annotations{clock};
    int watchdogFired = 0;
    VoiceStateWatchdog watchdog{clock};
    QMetaObject::Connection countFires =
        QObject::connect(&watchdog, &VoiceStateWatchdog::fired, [this] { ++watchdogFired; });
    QPointF pointer{3000, 500}; // on the secondary screen
    TurnContext turnContext{.lastCursorScreenCapture = primaryCapture()};
    // A reference into the turn context handed to the guide, so resetting it in a test takes the
    // capture away from the guide too.
    std::optional<CompanionScreenCapture>& capture = turnContext.lastCursorScreenCapture;
    QStringList agentCalls;
    test::FakeAgentSession agent{agentCalls};
    std::optional<UserClickRequest>& pending = agent.pending;
    QList<UserStepResumeOutcome>& resumed = agent.resumed;
    test::VoiceStateRecord voice{clock, CompanionVoiceState::processing};
    test::RecordingPointing pointing;
    int& overlayShows = pointing.overlayShows;
    UserStepGuide guide{UserStepGuide::Collaborators{
                            .clock = clock,
                            .log = log,
                            .pointer = tour,
                            .annotations = annotations,
                            .watchdog = watchdog,
                            .pointerLocation = [this] { return pointer; },
                            .screenFrames =
                                [] {
                                    return QList<QRectF>{primary, secondary};
                                },
                            .context = turnContext,
                            .agent = agent,
                            .voice = voice.voice,
                            .pointing = pointing,
                        },
                        std::make_unique<test::FakeClickMonitor>(stepMonitor)};
};

TEST(UserStepMarksTest, TheArrowLeavesItsMarkSixPointsOutAndNeverPassesItsEnd)
{
    // The line from the centre leaves the mark at its border and goes 6 points further: towards
    // (120, 10) it crosses x = 40 and gives 46. With the end at x = 43 only 3 points are left, so
    // the start stops there. An end inside the mark, or almost on its centre, where there is
    // hardly a direction to follow, yields the centre itself.
    const QRectF mark(0, 0, 40, 20); // centre (20, 10)
    const struct {
        const char* name;
        QPointF toward;
        QPointF expected;
    } cases[] = {
        {"to the right", QPointF(120, 10), QPointF(46, 10)},
        {"straight up", QPointF(20, -90), QPointF(20, -6)},
        {"just past the edge: the push stops at the end", QPointF(43, 10), QPointF(43, 10)},
        {"inside", QPointF(30, 12), QPointF(20, 10)},
        {"at the centre", QPointF(20.0005, 10), QPointF(20, 10)},
    };
    for (const auto& c : cases) {
        const QPointF start = UserStepMarks::edgePoint(mark, c.toward);
        EXPECT_NEAR(start.x(), c.expected.x(), 1e-9) << c.name;
        EXPECT_NEAR(start.y(), c.expected.y(), 1e-9) << c.name;
    }
}

TEST_F(UserStepGuideTest, StepsAreShownWithTheirMarksArrowsAndPointer)
{
    using Kind = ScreenAnnotation::Kind;
    const QString spoken = QStringLiteral("Drag it  ·  say “done” when you are");
    struct Mark {
        Kind kind;
        double appearDelay;
        std::optional<QString> label;
    };
    // Marks are placed in points from the screen's top left with y downwards, while targets are
    // global. 60×30 pixels are 30×15 points, and 4 more on each side give 38×23 around (400, 300),
    // hence the corner (381, 288.5). Equal sides make an oval: 20 + 8 = 28. The default box of a
    // drag reaches x = 400 + 38 = 438, so its arrow starts at 444.
    const struct {
        const char* name;
        UserClickRequest request;
        QList<Mark> marks;
        std::optional<QPointF> target;
    } cases[] = {
        {"60×30 pixels at 2 px/pt: a 38×23 box",
         sized(step(800, 600), 60, 30),
         {{ScreenAnnotation::Box{QRectF(381, 288.5, 38, 23)}, 0.35, std::nullopt}},
         QPointF(400, 780)},
        {"40×40 pixels: a 28×28 oval",
         sized(step(800, 600), 40, 40),
         {{ScreenAnnotation::Oval{QRectF(386, 286, 28, 28)}, 0.35, std::nullopt}},
         QPointF(400, 780)},
        {"a size of 1 counts as none: no mark", sized(step(800, 600), 1, 30), {}, QPointF(400, 780)},
        {"a drag without a size: a 76×76 box and an arrow from 6 points outside it",
         drag(1600, 600),
         {{ScreenAnnotation::Box{QRectF(362, 262, 76, 76)}, 0.35, std::nullopt},
          {ScreenAnnotation::Arrow{QPointF(444, 300), QPointF(800, 300)}, 1.05, spoken}},
         std::nullopt},
        {"a drag whose drop point lies inside its mark: the arrow starts at the centre",
         drag(820, 610),
         {{ScreenAnnotation::Box{QRectF(362, 262, 76, 76)}, 0.35, std::nullopt},
          {ScreenAnnotation::Arrow{QPointF(400, 300), QPointF(410, 305)}, 1.05, spoken}},
         std::nullopt},
        {"a drag with no drop y points at its grab point",
         [] {
             UserClickRequest r = drag(1600, 600);
             r.toY.reset();
             r.waitFor = UserStepWaitMode::click;
             return r;
         }(),
         {},
         QPointF(400, 780)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed as in a running turn, so that the checks below can show the guide disarming it for
        // the wait and arming it again afterwards.
        watchdog.arm();
        agentAsks(c.request);
        const QList<ScreenAnnotation> shown = annotations.screenAnnotations();
        ASSERT_EQ(shown.size(), c.marks.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].kind, c.marks[i].kind);
            EXPECT_EQ(shown[i].appearDelay, c.marks[i].appearDelay);
            EXPECT_EQ(shown[i].label, c.marks[i].label);
            EXPECT_EQ(shown[i].displayFrame, primary);
        }
        EXPECT_EQ(target(), c.target);
        EXPECT_EQ(voice.state(), CompanionVoiceState::awaitingUserStep);
        EXPECT_FALSE(watchdog.isArmed());
        // Only a pointing step that ends by a click is watched.
        EXPECT_EQ(guide.isAgentClickMonitorActive(), c.target.has_value());

        agentStepEnds();
        EXPECT_FALSE(target());
        EXPECT_TRUE(annotations.screenAnnotations().isEmpty());
        EXPECT_FALSE(guide.isAgentClickMonitorActive());
        EXPECT_EQ(voice.state(), CompanionVoiceState::processing);
        EXPECT_TRUE(watchdog.isArmed());
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("DRAG mark source(800,600) → dest(1600,600)")));
    EXPECT_TRUE(logText().contains(QStringLiteral(
        "request_user_step \"Save it\": model(800,600) ×(0.500,0.500) → global(400,780) on 1920×1080 @origin(0,0)")));
}

TEST_F(UserStepGuideTest, WithoutACaptureStepsArePointsOnThePointersScreen)
{
    // With no capture there is no scale, so coordinates count as points on the screen that holds
    // the pointer, here the secondary at (3000, 500). Its top is at y = 1080, so row 24 lands at
    // 1080 − 24 = 1056.
    capture.reset();
    agentAsks(sized(step(100, 24), 60, 30));
    EXPECT_EQ(target(), QPointF(2020, 1056)); // the secondary screen's top left, moved by (100, 24) points
    EXPECT_TRUE(annotations.screenAnnotations().isEmpty());

    // The pointer goes to the grab point, not the drop point: 1920 + 800 = 2720 and 1080 − 600 =
    // 480. The spoken hint, which an arrow's label carries when there is a capture, is in the
    // bubble here.
    agentAsks(drag(1600, 600));
    EXPECT_EQ(target(), QPointF(2720, 480));
    EXPECT_EQ(tour.pointingTarget()->bubbleText, QStringLiteral("Drag it  ·  say “done” when you are"));
    EXPECT_FALSE(guide.isAgentClickMonitorActive()) << "a step that ends by speech is not watched";
}

TEST_F(UserStepGuideTest, AClickWithinFortyPointsOfTheTargetResumesTheAgent)
{
    // The limit is a straight-line distance from (400, 780) and includes 40 itself: an offset of
    // (24, 32) is √(576 + 1024) = 40 and counts.
    const struct {
        const char* name;
        UserStepWaitMode mode;
        QPointF pointer;
        QList<UserStepResumeOutcome> resumed;
    } cases[] = {
        {"40 points to the right", UserStepWaitMode::click, QPointF(440, 780), {{UserStepResumeOutcome::clicked, {}}}},
        {"40 points on a diagonal", UserStepWaitMode::click, QPointF(424, 812), {{UserStepResumeOutcome::clicked, {}}}},
        {"40.5 points away", UserStepWaitMode::click, QPointF(440.5, 780), {}},
        {"a right-click on the target",
         UserStepWaitMode::rightClick,
         QPointF(400, 780),
         {{UserStepResumeOutcome::rightClicked, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resumed.clear();
        agentAsks(step(800, 600, c.mode));
        // A right-click step never listens to the left button.
        EXPECT_EQ(stepMonitor.event,
                  c.mode == UserStepWaitMode::click ? Event::leftButtonDown : Event::rightButtonDown);
        mouse(c.pointer);
        clock.advance(349ms);
        EXPECT_TRUE(resumed.isEmpty());
        clock.advance(1ms);
        EXPECT_EQ(resumed, c.resumed);
        EXPECT_EQ(guide.isAgentClickMonitorActive(), c.resumed.isEmpty());
        // Needed for the click that missed, whose step is still pending; a resumed step has
        // already been ended through onResumed.
        agentStepEnds();
    }
    EXPECT_EQ(logText().count(QStringLiteral("ignored click away from target — step stays pending")), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("user clicked → resume")));
    EXPECT_TRUE(logText().contains(QStringLiteral("user right-clicked → resume")));
}

TEST_F(UserStepGuideTest, AHoverResumesAfterThePointerRestsOnTheTarget)
{
    // An offset of (10, 10) is about 14 points, so the dwell starts with the step, without waiting
    // for a move. It lasts 450 ms; then watching stops and the 350 ms before the resume begin.
    pointer = QPointF(410, 790); // already on the target when the step comes
    agentAsks(step(800, 600, UserStepWaitMode::hover));
    EXPECT_EQ(stepMonitor.event, Event::pointerMoved);
    clock.advance(449ms);
    EXPECT_TRUE(guide.isAgentClickMonitorActive());
    clock.advance(1ms);
    EXPECT_FALSE(guide.isAgentClickMonitorActive());
    clock.advance(350ms);
    EXPECT_EQ(resumed, QList<UserStepResumeOutcome>({{UserStepResumeOutcome::hovered, {}}}));

    // A move away cancels the dwell; the next move onto the target starts a whole new one.
    resumed.clear();
    // Counted from this step, the pointer leaves at 300 ms, returns at 600 and moves within range
    // at 900. At 1049 the new dwell is 449 ms old, so the step is still watched. Keeping the first
    // 300 ms would end the watch too early, and restarting at 900 would make the resume too late
    // for the last check.
    agentAsks(step(800, 600, UserStepWaitMode::hover));
    clock.advance(300ms);
    mouse(QPointF(500, 780));
    clock.advance(300ms);
    mouse(QPointF(400, 780));
    clock.advance(300ms);
    mouse(QPointF(420, 780)); // still on it: the dwell goes on
    clock.advance(149ms);
    EXPECT_TRUE(guide.isAgentClickMonitorActive());
    clock.advance(1ms + 350ms);
    EXPECT_EQ(resumed.size(), 1);
}

TEST_F(UserStepGuideTest, TheWatchdogSleepsWhileTheUserWorksAndWakesWithTheResume)
{
    watchdog.arm(); // the turn that asked for the step
    agentAsks(step(800, 600));
    clock.advance(1000s);
    EXPECT_EQ(watchdogFired, 0);

    mouse(QPointF(400, 780));
    EXPECT_TRUE(watchdog.isArmed());
    clock.advance(350ms); // the agent goes on, and the step is over
    ASSERT_EQ(resumed.size(), 1);
    EXPECT_EQ(voice.state(), CompanionVoiceState::processing);
    // The 90 s run from the end of the step. Counted from the click, 350 ms earlier, the watchdog
    // would have fired before this check.
    clock.advance(90s - 1ms);
    EXPECT_EQ(watchdogFired, 0);
    clock.advance(1ms);
    EXPECT_EQ(watchdogFired, 1);
}

TEST_F(UserStepGuideTest, AMonitorTheDesktopRefusedDoesNotBlockTheNextStep)
{
    stepMonitor.refuses = true;
    agentAsks(step(800, 600));
    EXPECT_FALSE(guide.isAgentClickMonitorActive());
    agentStepEnds();

    stepMonitor.refuses = false;
    agentAsks(step(800, 600));
    EXPECT_TRUE(guide.isAgentClickMonitorActive());
    mouse(QPointF(400, 780));
    clock.advance(350ms);
    EXPECT_EQ(resumed.size(), 1);
}

TEST_F(UserStepGuideTest, AResumeDueAfterItsStepEndedLeavesTheNextStepWaiting)
{
    agentAsks(step(800, 600));
    mouse(QPointF(400, 780));
    // Before the click's resume is due, the user ends the step by speech and the agent asks again.
    agentStepEnds();
    // The click above belongs to the step before this one. A resume carried over from it would
    // report a step the user has not done yet, and the voice state would leave awaitingUserStep
    // too soon.
    agentAsks(step(1600, 600));
    clock.advance(350ms);
    EXPECT_TRUE(resumed.isEmpty());
    EXPECT_TRUE(pending);
    EXPECT_TRUE(guide.isAgentClickMonitorActive());
    EXPECT_EQ(voice.state(), CompanionVoiceState::awaitingUserStep);
}

TEST_F(UserStepGuideTest, ANewStepIsWatchedAtItsOwnTarget)
{
    agentAsks(step(800, 600));
    agentAsks(step(1600, 600)); // straight after, with no end between them
    // This is the first step's target, 400 points from the new one at (800, 780), so it has to
    // count as a miss.
    mouse(QPointF(400, 780));
    clock.advance(350ms);
    EXPECT_TRUE(resumed.isEmpty());
    mouse(QPointF(800, 780));
    clock.advance(350ms);
    EXPECT_EQ(resumed.size(), 1);
}

} // namespace
} // namespace kolvi
