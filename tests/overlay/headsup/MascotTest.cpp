/*
 * Drives the mascot through voice states, pointer positions, pokes and hiding, and reads the
 * resulting pose as numbers instead of pixels. Time and chance are both under the test's control:
 * a fake clock moves the animations and a queue of chosen numbers decides when and how often the
 * eyes blink. A test shows the view, changes something, advances the clock to a known moment and
 * compares the pose there. Some parts of the pose switch at once, such as whether the eyes are
 * open, while others glide to their new value and need the clock to run first.
 */
#include "overlay/headsup/YorbMascotView.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Random numbers the test chooses, in order; 0.9 once they run out (a single blink, a long wait).
struct ChosenRandom {
    // Shared, so the source handed to the view reads the same queue the test fills later, after
    // the view has been built.
    std::shared_ptr<std::deque<double>> values = std::make_shared<std::deque<double>>();
    YorbMascotView::RandomSource source() const
    {
        // The lambda holds its own share of the queue, which therefore lives as long as any copy
        // of the source.
        return [values = values] {
            if (values->empty())
                return 0.9;
            const double value = values->front();
            values->pop_front();
            return value;
        };
    }
};

// Bundles a view with its clock and random numbers. The order of the members matters: the view is
// built from the other two, so they must be declared before it, which also makes them outlive it.
struct Mascot {
    explicit Mascot(CompanionVoiceState state = CompanionVoiceState::idle,
                    std::optional<QPointF> pointer = std::nullopt)
        : view(state, pointer, clock, random.source())
    {
    }
    test::FakeClock clock;
    ChosenRandom random;
    YorbMascotView view;
};

constexpr QPointF centre = YorbMascotView::frameCentre;

} // namespace

TEST(Mascot, BreathingAndGlowSwingByVoiceStateFromTheirRestValues)
{
    const struct {
        CompanionVoiceState state;
        // The highest lift, reached after breathSeconds. Rising and sinking take that long each,
        // so a whole breath in idle lasts 2 × 2.7 = 5.4 s.
        double breath;
        double breathSeconds;
        // The size the glow reaches after glowSeconds, starting from 1.
        double glow;
        double glowSeconds;
    } table[] = {
        {CompanionVoiceState::idle, 0.028, 2.7, 1.05, 3.0},
        {CompanionVoiceState::listening, 0.045, 1.45, 1.1, 1.45},
        {CompanionVoiceState::processing, 0.03, 2.0, 1.05, 3.0},
        {CompanionVoiceState::responding, 0.026, 1.3, 1.05, 3.0},
        {CompanionVoiceState::awaitingUserStep, 0.038, 1.7, 1.05, 3.0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(voiceStateName(row.state).toStdString());
        // Entering the state restarts the swings from rest.
        Mascot mascot(row.state == CompanionVoiceState::idle ? CompanionVoiceState::listening
                                                             : CompanionVoiceState::idle);
        mascot.view.show();
        // Takes the old state's swing away from rest, so the zero lift read after the change
        // proves a restart.
        mascot.clock.advance(700ms);
        mascot.view.setVoiceState(row.state);
        EXPECT_DOUBLE_EQ(mascot.view.pose().breathLift, 0);
        EXPECT_DOUBLE_EQ(mascot.view.pose().glowScale, 1);
        // Times from the change, in seconds.
        double elapsed = 0;
        // Takes times counted from the state change and advances by the difference to the last
        // one. For idle, at(1.35) and then at(2.7) move the clock by 1350 ms each.
        const auto at = [&](double seconds) {
            mascot.clock.advance(std::chrono::milliseconds(std::llround((seconds - elapsed) * 1000)));
            elapsed = seconds;
            return mascot.view.pose();
        };
        EXPECT_NEAR(at(row.breathSeconds / 2).breathLift, row.breath / 2, 1e-3) << "half way up";
        EXPECT_NEAR(at(row.breathSeconds).breathLift, row.breath, 1e-3) << "at the top";
        EXPECT_NEAR(at(2 * row.breathSeconds).breathLift, 0, 1e-3) << "back down";
        EXPECT_NEAR(at(3 * row.breathSeconds).breathLift, row.breath, 1e-3) << "and up again";

        // The glow needs a fresh mascot, because the breathing checks ran the first one's clock to
        // three times breathSeconds, past the glow's first peak in every row.
        Mascot glowing(row.state == CompanionVoiceState::idle ? CompanionVoiceState::listening
                                                              : CompanionVoiceState::idle);
        glowing.view.show();
        glowing.view.setVoiceState(row.state);
        glowing.clock.advance(std::chrono::milliseconds(std::llround(row.glowSeconds * 1000)));
        EXPECT_NEAR(glowing.view.pose().glowScale, row.glow, 1e-3);
    }
}

TEST(Mascot, OpenEyesBlinkAfterARandomWaitAndSometimesTwice)
{
    // The wait is 2200 ms plus the random number times 3400: 0.5 gives 3900, and 0.999 gives
    // 5596.6, rounded to 5597. The second number asks for another blink when it is below 0.25, so
    // 0.25 itself gives one blink and 0.24 gives two.
    const struct {
        double wait; // the random number for the wait
        double twice; // the random number for a second blink
        int blinkAtMs; // when the eyelids start to close
        bool blinksTwice;
    } table[] = {
        {0.0, 0.9, 2200, false},
        {0.5, 0.25, 3900, false},
        {0.999, 0.9, 5597, false},
        {0.0, 0.24, 2200, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.blinkAtMs);
        Mascot mascot(CompanionVoiceState::idle, centre);
        *mascot.random.values = {row.wait, row.twice};
        // The wait is counted from here, with both numbers already in the queue: first the wait,
        // then the choice of a second blink.
        mascot.view.show();
        // Smiling eyes do not blink, so a pointer close by has to open them first.
        mascot.view.setPointerLocation(centre + QPointF(10, 0));
        // Stops one millisecond short of the blink to pin its start exactly. The next step adds
        // that millisecond and the time the lids take to close.
        mascot.clock.advance(std::chrono::milliseconds(row.blinkAtMs) - 1ms);
        EXPECT_TRUE(mascot.view.pose().eyesAreOpen);
        EXPECT_DOUBLE_EQ(mascot.view.pose().eyelidScaleY, 1);
        mascot.clock.advance(1ms + YorbMascotView::blinkDuration);
        EXPECT_NEAR(mascot.view.pose().eyelidScaleY, 0.08, 1e-6) << "squeezed";
        mascot.clock.advance(YorbMascotView::blinkDuration);
        EXPECT_NEAR(mascot.view.pose().eyelidScaleY, 1, 1e-6) << "open again";
        // A second blink starts 0.12 s after the first one ended.
        mascot.clock.advance(YorbMascotView::doubleBlinkGap);
        EXPECT_EQ(mascot.view.pose().eyelidScaleY < 0.5, row.blinksTwice);
    }
}

TEST(Mascot, SmilingEyesNeverBlink)
{
    Mascot mascot;
    mascot.view.show();
    EXPECT_FALSE(mascot.view.pose().eyesAreOpen) << "a new mascot smiles";
    EXPECT_TRUE(mascot.view.isBlinkLoopRunning());
    // Covers 20 s. The empty queue yields 0.9, a wait of 5260 ms, so several blinks fall due in
    // this time and must leave the smiling eyes alone.
    for (int i = 0; i < 200; ++i) {
        mascot.clock.advance(100ms);
        ASSERT_DOUBLE_EQ(mascot.view.pose().eyelidScaleY, 1) << i;
    }
    // Hovered: the eyes squint and do not blink either.
    mascot.view.setPointerLocation(centre);
    mascot.view.setSquinting(true);
    // Another 10 s, longer than one wait, so a blink falls due while squinting as well.
    for (int i = 0; i < 100; ++i) {
        mascot.clock.advance(100ms);
        ASSERT_DOUBLE_EQ(mascot.view.pose().eyelidScaleY, 1) << i;
    }
    mascot.view.hide();
    EXPECT_FALSE(mascot.view.isBlinkLoopRunning());
}

// The pull grows with distance up to 300 and is split by direction. For (90, 120) the distance is
// 150, the strength 0.5 and the direction (0.6, 0.8), so the gaze is 3.4 × 0.3 = 1.02 across and
// 2.6 × 0.4 = 1.04 down. Lean and tilt use the horizontal part alone, giving 0.9 and 0.66. At 301,
// or without a pointer, the eyes close and everything returns to zero; exactly at the centre they
// stay open and look straight ahead.
TEST(Mascot, TheEyesAndTheLeanFollowAPointerWithinReach)
{
    const struct {
        std::optional<QPointF> pointer;
        bool open;
        QPointF gaze;
        double lean;
        double tilt;
    } table[] = {
        {centre + QPointF(150, 0), true, {1.7, 0}, 1.5, 1.1},
        {centre + QPointF(-300, 0), true, {-3.4, 0}, -3.0, -2.2},
        {centre + QPointF(0, -300), true, {0, -2.6}, 0, 0},
        {centre + QPointF(90, 120), true, {3.4 * 0.5 * 0.6, 2.6 * 0.5 * 0.8}, 3.0 * 0.5 * 0.6, 2.2 * 0.5 * 0.6},
        {centre, true, {0, 0}, 0, 0},
        {centre + QPointF(301, 0), false, {0, 0}, 0, 0},
        {std::nullopt, false, {0, 0}, 0, 0},
    };
    for (const auto& row : table) {
        Mascot mascot(CompanionVoiceState::idle, QPointF(1, 1));
        mascot.view.show();
        // Gives each row a mascot that already looks up and to the left, so rows expecting zero
        // show a return to rest and not an untouched start.
        mascot.view.setPointerLocation(centre + QPointF(-40, -40));
        mascot.clock.advance(1s);
        mascot.view.setPointerLocation(row.pointer);
        mascot.clock.advance(450ms);
        const YorbMascotView::Pose pose = mascot.view.pose();
        const std::string where =
            row.pointer ? std::to_string(row.pointer->x()) + "," + std::to_string(row.pointer->y()) : "none";
        EXPECT_EQ(pose.eyesAreOpen, row.open) << where;
        // openEyes is the gliding counterpart of eyesAreOpen and reaches its end, 0 or 1, within
        // the 450 ms.
        EXPECT_NEAR(pose.openEyes, row.open ? 1 : 0, 1e-6) << where;
        EXPECT_NEAR(pose.gazeOffset.x(), row.gaze.x(), 1e-6) << where;
        EXPECT_NEAR(pose.gazeOffset.y(), row.gaze.y(), 1e-6) << where;
        EXPECT_NEAR(pose.leanOffsetX, row.lean, 1e-6) << where;
        EXPECT_NEAR(pose.leanTiltDegrees, row.tilt, 1e-6) << where;
    }
}

// The two states close the eyes differently. Speaking closes them on entry, but the next pointer
// movement opens them again; thinking keeps them closed even when the pointer moves.
TEST(Mascot, ThinkingAndSpeakingCloseTheEyes)
{
    Mascot mascot;
    mascot.view.show();
    mascot.view.setPointerLocation(centre + QPointF(100, 0));
    mascot.clock.advance(1s);
    ASSERT_TRUE(mascot.view.pose().eyesAreOpen);

    mascot.view.setVoiceState(CompanionVoiceState::responding);
    mascot.clock.advance(200ms);
    EXPECT_FALSE(mascot.view.pose().eyesAreOpen) << "speaks with smiling eyes";
    mascot.view.setPointerLocation(centre + QPointF(50, 0));
    EXPECT_TRUE(mascot.view.pose().eyesAreOpen) << "a later movement opens them again";

    mascot.view.setVoiceState(CompanionVoiceState::processing);
    mascot.view.setPointerLocation(centre + QPointF(20, 0));
    mascot.clock.advance(450ms);
    EXPECT_FALSE(mascot.view.pose().eyesAreOpen);
    // With open eyes a pointer 20 away would pull the gaze by 3.4 × 20 / 300, about 0.23, so zero
    // shows that thinking ignores it.
    EXPECT_NEAR(mascot.view.pose().gazeOffset.x(), 0, 1e-6);
}

// Follows one poke along its timeline: wide and flat at 100 ms, stretched tall at 260 ms, and the
// squint over at 1240 ms, when isPoking() turns false too.
TEST(Mascot, APokeSquashesOnceAndEndsItsSquintAfterOneAndAQuarterSeconds)
{
    Mascot mascot;
    mascot.view.show();
    mascot.view.poke();
    EXPECT_TRUE(mascot.view.isPoking());
    EXPECT_TRUE(mascot.view.pose().isSquinting);
    mascot.clock.advance(100ms);
    EXPECT_NEAR(mascot.view.pose().squashScale.width(), 1.14, 1e-6);
    EXPECT_NEAR(mascot.view.pose().squashScale.height(), 0.84, 1e-6);
    // Poked again in the middle of the first poke. Had this restarted the motion, the peak at 260
    // ms and the end at 1240 ms would both come later.
    mascot.view.poke();
    mascot.clock.advance(160ms);
    EXPECT_NEAR(mascot.view.pose().squashScale.height(), 1.16, 1e-6) << "a second click changes nothing";
    // 100 + 160 + 979 = 1239 ms after the poke, the last millisecond of the squint.
    mascot.clock.advance(979ms);
    EXPECT_TRUE(mascot.view.pose().isSquinting);
    mascot.clock.advance(1ms);
    EXPECT_FALSE(mascot.view.pose().isSquinting);
    EXPECT_FALSE(mascot.view.isPoking());
    EXPECT_NEAR(mascot.view.pose().squashScale.width(), 1, 1e-6);

    // Hidden in the middle of a poke: the body settles instead of staying squashed.
    mascot.view.poke();
    mascot.clock.advance(100ms);
    // Hiding ends the poke at once, with the body at its flattest, and the squash then needs a
    // little time to ease back to 1.
    mascot.view.hide();
    EXPECT_FALSE(mascot.view.isPoking());
    mascot.clock.advance(200ms);
    EXPECT_NEAR(mascot.view.pose().squashScale.height(), 1, 1e-6);
}
