/*
 * Checks how the flags of the dictation engine, the current voice state and a running turn
 * together decide the next voice state. Each row of the table is one call of
 * voiceStateForDictation(), a plain function of its arguments, so the rows do not depend on each
 * other.
 */
#include "companion/state/DictationVoiceState.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using State = CompanionVoiceState;

TEST(DictationVoiceState, FollowsTheEngineFlagsInTheirOrder)
{
    struct Case {
        const char* name;
        State current;
        DictationFlags flags; // shortcut, button, finalizing, preparing
        bool turnIsRunning;
        // Empty means that the current state is left alone, which differs from a change to the
        // same state.
        std::optional<DictationVoiceChange> change;
    };
    // The rows fix the precedence: responding blocks everything, then finalizing, recording and
    // preparing follow in that order. With all flags false the state becomes idle, and the overlay
    // is hidden only if no turn is running.
    const Case cases[] = {
        {"the spoken answer is never interrupted", State::responding, {true, false, false, false}, false, std::nullopt},
        {"finished dictation leaves responding alone", State::responding, {}, false, std::nullopt},
        {"finalizing beats the shortcut", State::idle, {true, false, true, false}, false, {{State::processing}}},
        {"shortcut recording", State::idle, {true, false, false, false}, false, {{State::listening}}},
        {"button recording", State::processing, {false, true, false, false}, true, {{State::listening}}},
        {"recording beats preparing", State::idle, {true, false, false, true}, false, {{State::listening}}},
        {"preparing", State::idle, {false, false, false, true}, false, {{State::processing}}},
        {"a waiting user step is overridden",
         State::awaitingUserStep,
         {false, false, false, true},
         true,
         {{State::processing}}},
        {"all false with no turn hides the overlay", State::listening, {}, false, {{State::idle, true}}},
        {"all false during a turn keeps the overlay", State::processing, {}, true, {{State::idle, false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceStateForDictation(c.current, c.flags, c.turnIsRunning), c.change) << c.name;
}

} // namespace
