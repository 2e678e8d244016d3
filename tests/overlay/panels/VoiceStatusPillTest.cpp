/*
 * Checks the voice status pill at three levels: the function that turns the companion's state into
 * an appearance, the formula for the equalizer bars, and the controller with its window. The first
 * two are pure and are tested with tables and sample times. For the window, tests change the
 * shared overlay state or the agent's mission text, and the controller reacts by mapping, resizing
 * or hiding the pill. Hiding after a state change is animated, so the fake clock must be advanced
 * before the window is gone.
 */
#include "agent/YorbAgentManager.h"

#include "app/FakeBackendAuthClient.h"
#include "core/AuthManager.h"
#include "llm/ClaudeAPI.h"
#include "overlay/panels/EqualizerBars.h"
#include "overlay/panels/VoiceStatusPillAppearance.h"
#include "overlay/panels/YorbVoiceStatusPillController.h"
#include "overlay/panels/YorbVoiceStatusPillView.h"
#include "overlay/windows/CompanionOverlayState.h"
#include "support/FakeClock.h"
#include "support/QuietClaudeEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using State = CompanionVoiceState;
using Indicator = VoiceStatusPillAppearance::Indicator;

namespace {

const QColor purple = QColor::fromRgbF(0.62f, 0.42f, 0.96f);
const QColor orange = QColor::fromRgbF(1.0f, 0.55f, 0.22f);
const QColor teal = QColor::fromRgbF(0.15f, 0.82f, 0.74f);
const QColor amber = QColor::fromRgbF(1.0f, 0.7f, 0.14f);

// One row of the table: the inputs and the whole appearance expected from them. The amplitude
// defaults to 0, so a row that leaves it out still asserts that no level is shown.
struct PillCase {
    const char* name;
    VoiceStatusPillAppearance::Inputs inputs;
    bool visible;
    QString text;
    QColor accent;
    Indicator indicator;
    qreal amplitude = 0;
};

// Builds the inputs with quiet defaults, so a row names just what matters to it. An absent label
// or mission differs from an empty one: an empty mission still makes an idle pill visible, an
// absent one does not.
VoiceStatusPillAppearance::Inputs in(State state, std::optional<QString> deepThinkingLabel = {}, qreal level = 0,
                                     std::optional<QString> missionText = {}, bool isRunningAgentTask = false)
{
    return {state, std::move(deepThinkingLabel), level, std::move(missionText), isRunningAgentTask};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PillCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const PillCase& c, std::ostream* os)
{
    *os << c.name;
}

class PillTable : public ::testing::TestWithParam<PillCase> { };

// Compares all five parts of the appearance in every row, so a change to one rule cannot quietly
// alter another output.
TEST_P(PillTable, ShowsTheCompanionsPhaseOrTheMission)
{
    const PillCase& c = GetParam();
    const VoiceStatusPillAppearance appearance = VoiceStatusPillAppearance::of(c.inputs);
    EXPECT_EQ(appearance.isVisible, c.visible);
    EXPECT_EQ(appearance.statusText, c.text);
    EXPECT_EQ(appearance.accentColor, c.accent);
    EXPECT_EQ(appearance.indicator, c.indicator);
    EXPECT_DOUBLE_EQ(appearance.amplitude, c.amplitude);
}

const QString ellipsis(QChar(0x2026));

// The rows fix the order of precedence: a non-empty mission gives the text first, then a non-empty
// deep thinking label, then the phase. A mission gains an ellipsis unless it already ends in one
// or in three dots. Listening passes its level through, 0.25 staying 0.25, while speaking gives
// 0.16 for an input of 0.9 as well as 0. A mission replaces the listening bars with dots, but
// leaves the speaking bars and their orange. A running task alone shows the pill with neither text
// nor indicator. Names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    States, PillTable,
    ::testing::Values(
        PillCase{"Idle", in(State::idle), false, "", purple, Indicator::none},
        PillCase{"Listening", in(State::listening, {}, 0.25), true, "Listening", teal, Indicator::equalizerBars, 0.25},
        PillCase{"Thinking", in(State::processing), true, "Thinking", purple, Indicator::thinkingDots},
        PillCase{"Speaking", in(State::responding, {}, 0.9), true, "Speaking", orange, Indicator::equalizerBars, 0.16},
        PillCase{"YourTurn", in(State::awaitingUserStep), true, "Your turn", amber, Indicator::thinkingDots},
        PillCase{"DeepThinking", in(State::processing, "Thinking deeper"), true, "Thinking deeper", purple,
                 Indicator::thinkingDots},
        PillCase{"EmptyDeepThinkingLabelIsIgnored", in(State::processing, ""), true, "Thinking", purple,
                 Indicator::thinkingDots},
        PillCase{"IdleButAnAgentTaskRuns", in(State::idle, {}, 0, {}, true), true, "", purple, Indicator::none},
        PillCase{"MissionGetsAnEllipsis", in(State::idle, {}, 0, "Fixing the build"), true,
                 "Fixing the build" + ellipsis, purple, Indicator::thinkingDots},
        PillCase{"MissionEndingInEllipsisStays", in(State::idle, {}, 0, "Fixing" + ellipsis), true, "Fixing" + ellipsis,
                 purple, Indicator::thinkingDots},
        PillCase{"MissionEndingInThreeDotsStays", in(State::idle, {}, 0, "Fixing..."), true, "Fixing...", purple,
                 Indicator::thinkingDots},
        PillCase{"MissionBeatsDeepThinking", in(State::processing, "Thinking deeper", 0, "Plan"), true,
                 "Plan" + ellipsis, purple, Indicator::thinkingDots},
        PillCase{"MissionWhileListeningShowsNoLevel", in(State::listening, {}, 0.8, "Plan"), true, "Plan" + ellipsis,
                 purple, Indicator::thinkingDots},
        PillCase{"MissionWhileSpeaking", in(State::responding, {}, 0, "Plan"), true, "Plan" + ellipsis, orange,
                 Indicator::equalizerBars, 0.16},
        PillCase{"EmptyMissionFallsThroughForTheLabel", in(State::processing, "Thinking deeper", 0, ""), true,
                 "Thinking deeper", purple, Indicator::thinkingDots},
        PillCase{"EmptyMissionStillShowsThePill", in(State::idle, {}, 0, ""), true, "", purple,
                 Indicator::thinkingDots}),
    [](const ::testing::TestParamInfo<PillCase>& info) { return std::string(info.param.name); });

// Samples five bars at several times, since the heights ripple and one instant would prove little.
// At rest the ripple stays between 3 and 4.5, so the bars never vanish. An input of a third
// already gives the same height as 1, so louder sound changes nothing.
TEST(EqualizerBars, RippleAtRestAndSaturateFromAThird)
{
    for (double t : {0.0, 0.1, 0.37, 1.9}) {
        for (int i = 0; i < 5; ++i) {
            const double rest = EqualizerBars::barHeight(i, 1.0, EqualizerBars::level(0), t);
            EXPECT_GE(rest, 3.0);
            EXPECT_LE(rest, 4.5);
            EXPECT_DOUBLE_EQ(EqualizerBars::barHeight(i, 1.0, EqualizerBars::level(1.0 / 3), t),
                             EqualizerBars::barHeight(i, 1.0, EqualizerBars::level(1), t));
        }
    }
    // A level below zero is clamped, otherwise the bars could shrink under their resting height.
    EXPECT_DOUBLE_EQ(EqualizerBars::level(-0.5), 0);
    // The middle bar at full level moves between 18 and 22.5 points.
    EXPECT_DOUBLE_EQ(EqualizerBars::barHeight(0, 1.0, 1, 0), 18 + 4.5 * 0.5);
}

// The pill's window on the offscreen screen, driven by the companion's published state.
class PillWindowTest : public ::testing::Test {
protected:
    // The order of these members matters: each object below is given references to ones above it,
    // and destruction runs in reverse, so the pill goes before the state, the agent and the clock
    // it uses.
    test::FakeClock clock;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, clock};
    ClaudeAPI claude{QString(), QStringLiteral("model"), test::quietClaudeEnvironment(clock)};
    YorbAgentManager agent{claude, auth, clock};
    CompanionOverlayState state;
    YorbVoiceStatusPillController pill{state, agent, clock};

    bool windowUp() const { return pill.panel()->isVisible(); }
    // Long enough for the shrinking and fading to finish. Until the clock moves, a pill that has
    // nothing left to show is still mapped.
    void settle() { clock.advance(1500ms); }
};

TEST_F(PillWindowTest, IsMappedOnlyWhileItHasSomethingToShow)
{
    // Ordered front means allowed to show, not visible: with an idle companion the window stays
    // unmapped.
    EXPECT_TRUE(pill.isOrderedFront());
    EXPECT_FALSE(windowUp());
    state.setVoiceState(State::listening);
    EXPECT_TRUE(windowUp());
    EXPECT_EQ(pill.view()->appearance().statusText, "Listening");
    state.setVoiceState(State::idle);
    // It shrinks and fades away before the window goes.
    EXPECT_TRUE(windowUp());
    settle();
    EXPECT_FALSE(windowUp());
    // A mission is enough to bring the window back while the voice state is still idle.
    agent.setMissionText(QStringLiteral("Cleaning up"));
    EXPECT_TRUE(windowUp());
    EXPECT_EQ(pill.view()->appearance().statusText, "Cleaning up" + ellipsis);
}

TEST_F(PillWindowTest, KeepsOneWidthAcrossTheVoiceStatesAndWidensOnlyForALongerLabel)
{
    state.setVoiceState(State::listening);
    // The width for "Listening" is the reference. Labels of other lengths must give exactly the
    // same value, so the capsule does not jump from phase to phase.
    const qreal width = pill.view()->capsuleRect().width();
    for (const State next : {State::processing, State::responding, State::awaitingUserStep}) {
        state.setVoiceState(next);
        EXPECT_EQ(pill.view()->capsuleRect().width(), width) << pill.view()->appearance().statusText.toStdString();
    }
    agent.setMissionText(QStringLiteral("Tidy the downloads folder"));
    // The clock has not moved since the mission was set, so the wider capsule must be reported at
    // once.
    EXPECT_GT(pill.view()->capsuleRect().width(), width);
}

TEST_F(PillWindowTest, StaysAwayWhileOrderedOutAndReturnsWhenOrderedFront)
{
    state.setVoiceState(State::processing);
    pill.orderOut();
    // Ordering out hides the window immediately: unlike the change to idle, no time has to pass.
    EXPECT_FALSE(windowUp());
    // A new state with something to show must not map the window while it is ordered out.
    // orderFront then shows the pill without another state change.
    state.setVoiceState(State::responding);
    EXPECT_FALSE(windowUp());
    pill.orderFront();
    EXPECT_TRUE(windowUp());
}

TEST_F(PillWindowTest, SitsAtTheTopCentreAndStaysPutWhileSuppressed)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect full = QGuiApplication::primaryScreen()->geometry();
    // The pill is idle and unmapped but already placed. Its left edge is 170 left of the full
    // screen's centre, while its top follows the available area, so a bar reserved along the top
    // edge pushes it down.
    EXPECT_EQ(pill.panel()->geometry(),
              QRect(full.x() + full.width() / 2 - 170, available.top(), YorbVoiceStatusPillController::pillWidth,
                    YorbVoiceStatusPillController::pillHeight));
    pill.panel()->move(5, 5);
    // With the flag set, repositionPanel leaves the window where it is, so the position set by
    // hand survives.
    pill.isSuppressed = true;
    pill.repositionPanel();
    EXPECT_EQ(pill.panel()->pos(), QPoint(5, 5));
}

} // namespace
