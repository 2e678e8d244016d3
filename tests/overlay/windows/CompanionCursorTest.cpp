#include "overlay/windows/CompanionCursor.h"
#include "overlay/windows/FakeOverlayState.h"
#include "support/FakeClock.h"

#include <QLineF>
#include <gtest/gtest.h>

#include <map>

#include <functional>

using namespace kolvi;
using namespace std::chrono_literals;
using Mode = CompanionCursor::PoclaNavigationMode;

namespace {

const QRectF primaryFrame(0, 0, 1920, 1080);
const QRectF secondFrame(1920, 56, 1280, 1024);

QPointF globalOnPrimary(double x, double y)
{
    return {x, 1080 - y};
}

QPointF globalOnSecond(double x, double y)
{
    return {1920 + x, 56 + 1024 - y};
}

// Every stop a cursor came to rest at, with the clock time it arrived.
struct Stop {
    const CompanionCursor* cursor;
    QPointF position;
    std::chrono::milliseconds at;
};

// Two screens' cursors over one published state, the mouse on the primary screen.
class CompanionCursorTest : public ::testing::Test {
protected:
    CompanionCursorTest()
    {
        for (CompanionCursor* cursor : {&primary, &second}) {
            QObject::connect(cursor, &CompanionCursor::changed, [this, cursor] {
                const bool pointing = cursor->mode() == Mode::pointingAtTarget;
                if (pointing && !wasPointing[cursor])
                    stops.push_back({cursor, cursor->cursorPosition(), clock.monotonic()});
                wasPointing[cursor] = pointing;
            });
            cursor->appear();
        }
    }

    // Advances the clock in frame-sized steps until done() holds or the limit passes.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
    {
        for (auto waited = 0ms; waited < limit; waited += 10ms) {
            if (done())
                return true;
            clock.advance(10ms);
        }
        return done();
    }

    test::FakeClock clock;
    test::FakeOverlayState state;
    QPointF mouse = globalOnPrimary(100, 100);
    CompanionCursor primary{primaryFrame, state, clock, [this] { return mouse; }, nullptr};
    CompanionCursor second{secondFrame, state, clock, [this] { return mouse; }, nullptr};
    std::vector<Stop> stops;
    std::map<const CompanionCursor*, bool> wasPointing;
};

} // namespace

TEST_F(CompanionCursorTest, FollowsTheMouseOnItsScreenOnly)
{
    // Placed beside the mouse when it appears, unclamped; the first tick clamps it.
    mouse = globalOnPrimary(1915, 5);
    CompanionCursor fresh(
        primaryFrame, state, clock, [this] { return mouse; }, nullptr);
    fresh.appear();
    EXPECT_EQ(fresh.cursorPosition(), QPointF(1950, 30));
    clock.advance(16ms);
    EXPECT_EQ(fresh.cursorPosition(), QPointF(1900, 30));
    EXPECT_TRUE(fresh.shouldShowCursor());
    EXPECT_FALSE(second.shouldShowCursor());

    mouse = globalOnSecond(300, 200);
    clock.advance(16ms);
    EXPECT_FALSE(primary.shouldShowCursor());
    EXPECT_TRUE(second.shouldShowCursor());
    EXPECT_EQ(second.cursorPosition(), QPointF(335, 225));
}

TEST_F(CompanionCursorTest, ThreeStopTourVisitsEachStopAndReturnsToTheMouse)
{
    const QPointF a = globalOnPrimary(600, 400);
    const QPointF b = globalOnPrimary(1200, 700);
    const QPointF c = globalOnSecond(500, 300);
    state.startTour({{a, primaryFrame, QStringLiteral("first")},
                     {b, primaryFrame, std::nullopt},
                     {c, secondFrame, QStringLiteral("")}});

    // While a target stands, the mouse's screen shows no following dot of its own.
    EXPECT_TRUE(primary.shouldShowCursor());
    EXPECT_FALSE(second.shouldShowCursor());
    ASSERT_TRUE(runUntil([this] { return primary.navigationBubbleText() == QLatin1String("first"); }));

    ASSERT_TRUE(runUntil([this] { return state.clearCount == 1; }));
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].cursor, &primary);
    EXPECT_EQ(stops[0].position, QPointF(608, 412));
    EXPECT_EQ(stops[1].cursor, &primary);
    EXPECT_EQ(stops[1].position, QPointF(1208, 712));
    EXPECT_EQ(stops[2].cursor, &second);
    EXPECT_EQ(stops[2].position, QPointF(508, 312));
    EXPECT_EQ(state.advanceCount, 2);

    // Five letters typed at 30 to 60 ms each, six seconds of dwell, half a second of pause, then a
    // flight of at least 36 frames.
    const auto firstLeg = stops[1].at - stops[0].at;
    EXPECT_GE(firstLeg, 150ms + 6000ms + 500ms + 36 * 17ms);
    EXPECT_LE(firstLeg, 300ms + 6000ms + 500ms + 84 * 17ms + 40ms);
    // The last stop has no bubble: its shorter dwell starts at once.
    EXPECT_TRUE(second.navigationBubbleText().isEmpty());

    // Every screen is back with the mouse and the target is cleared.
    EXPECT_EQ(primary.mode(), Mode::followingCursor);
    EXPECT_EQ(second.mode(), Mode::followingCursor);
    EXPECT_FALSE(state.pointingTarget());
    clock.advance(16ms);
    EXPECT_TRUE(primary.shouldShowCursor());
    EXPECT_EQ(primary.cursorPosition(), QPointF(135, 125));
}

TEST_F(CompanionCursorTest, ScreenLeftBehindByTheTourFollowsTheMouseAgain)
{
    state.startTour({{globalOnPrimary(600, 400), primaryFrame, QStringLiteral("x")},
                     {globalOnSecond(500, 300), secondFrame, QStringLiteral("y")}});
    ASSERT_TRUE(runUntil([this] { return second.mode() != Mode::followingCursor; }));
    // Not a dot frozen at the old stop, and the new target stays published.
    EXPECT_EQ(primary.mode(), Mode::followingCursor);
    EXPECT_TRUE(primary.navigationBubbleText().isEmpty());
    EXPECT_EQ(state.clearCount, 0);
    EXPECT_FALSE(primary.shouldShowCursor());
}

TEST_F(CompanionCursorTest, StopAtTheSamePointAsTheOneBeforeStillDwellsAndAdvances)
{
    const QPointF spot = globalOnPrimary(600, 400);
    state.startTour({{spot, primaryFrame, QStringLiteral("a")},
                     {spot, primaryFrame, QStringLiteral("b")},
                     {spot, primaryFrame, QStringLiteral("c")}});
    ASSERT_TRUE(runUntil([this] { return state.clearCount == 1; }, 40s));
    EXPECT_EQ(stops.size(), 3u);
    EXPECT_EQ(state.advanceCount, 2);
    EXPECT_EQ(primary.mode(), Mode::followingCursor);
}

TEST_F(CompanionCursorTest, NewTargetInterruptsAFlightFromWhereTheDotIs)
{
    state.publish({globalOnPrimary(1800, 900), primaryFrame, std::nullopt});
    clock.advance(17ms * 10);
    const QPointF midway = primary.cursorPosition();
    state.publish({globalOnPrimary(300, 300), primaryFrame, QStringLiteral("here")});
    clock.advance(17ms);
    EXPECT_LT(QLineF(primary.cursorPosition(), midway).length(), 60);
    ASSERT_TRUE(runUntil([this] { return primary.mode() == Mode::pointingAtTarget; }));
    EXPECT_EQ(primary.cursorPosition(), QPointF(308, 312));
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(CompanionCursorTest, ANewPointingTakesTheLabelOfTheOneBeforeAway)
{
    state.publish({globalOnPrimary(700, 420), primaryFrame, QStringLiteral("Save button")});
    ASSERT_TRUE(runUntil([this] { return primary.navigationBubbleText() == QLatin1String("Save button"); }));
    // The next answer points elsewhere on the same screen, then on the other one.
    state.publish({globalOnPrimary(160, 40), primaryFrame, QStringLiteral("File menu")});
    EXPECT_TRUE(primary.navigationBubbleText().isEmpty());
    ASSERT_TRUE(runUntil([this] { return primary.navigationBubbleText() == QLatin1String("File menu"); }));
    state.publish({globalOnSecond(500, 300), secondFrame, QStringLiteral("Share button")});
    EXPECT_TRUE(primary.navigationBubbleText().isEmpty());
    EXPECT_EQ(primary.mode(), Mode::followingCursor);
}

TEST_F(CompanionCursorTest, MovingTheMouseAwayCutsTheReturnShort)
{
    state.publish({globalOnPrimary(1500, 800), primaryFrame, QStringLiteral("")});
    ASSERT_TRUE(runUntil([this] { return primary.isReturningToCursor(); }));
    EXPECT_TRUE(primary.navigationBubbleText().isEmpty());
    mouse = globalOnPrimary(400, 400);
    clock.advance(16ms);
    EXPECT_EQ(primary.mode(), Mode::followingCursor);
    EXPECT_EQ(state.clearCount, 1);
    clock.advance(16ms);
    EXPECT_EQ(primary.cursorPosition(), QPointF(435, 425));
}

TEST_F(CompanionCursorTest, VoiceLevelSwellsOnlyWhileListening)
{
    state.setLevel(0.12); // not listening: ignored
    EXPECT_EQ(primary.smoothedVoiceAudioIntensity(), 0);
    state.setVoiceMode(CursorOverlayState::VoiceMode::listening);
    state.setLevel(0.12); // target 0.6, attack 0.4
    EXPECT_NEAR(primary.smoothedVoiceAudioIntensity(), 0.24, 1e-9);
    state.setLevel(0); // release 0.07
    EXPECT_NEAR(primary.smoothedVoiceAudioIntensity(), 0.24 * 0.93, 1e-9);
    state.setLevel(2); // capped at 1
    EXPECT_NEAR(primary.smoothedVoiceAudioIntensity(), 0.4 + 0.6 * 0.24 * 0.93, 1e-9);
    state.setVoiceMode(CursorOverlayState::VoiceMode::processing);
    EXPECT_EQ(primary.smoothedVoiceAudioIntensity(), 0);
}

TEST_F(CompanionCursorTest, TimersEndWithTheCursor)
{
    const int before = clock.pendingCount();
    auto extra = std::make_unique<CompanionCursor>(
        primaryFrame, state, clock, [this] { return mouse; }, nullptr);
    extra->appear();
    state.publish({globalOnPrimary(600, 400), primaryFrame, QStringLiteral("x")});
    clock.advance(100ms);
    EXPECT_GT(clock.pendingCount(), before);
    extra.reset();
    // Left: the fixture's cursors following and the primary's own flight to the same target.
    EXPECT_EQ(clock.pendingCount(), before + 1);
}
