/*
 * Replays short keyboard scripts against the monitor that recognises Alt held down alone. Each
 * script is a list of modifier changes, key presses and waits, sent through a fake key source and
 * a fake clock. A test passes when the begin and end callbacks ran exactly as often as the row
 * says.
 */
#include "overlay/panels/YorbOptionHoldMonitor.h"
#include "platform/x11/KeyModifierFlags.h"
#include "shortcuts/FakeShortcutSources.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <variant>

using namespace kolvi;
using namespace std::chrono_literals;
namespace flags = KeyModifierFlags;

namespace {

// One thing that happens to the keyboard: the modifiers held after a change, a key press, or time.
struct Flags {
    // The complete set of modifiers held after the change, not the one that changed, so 0 means
    // all are released.
    quint64 held;
};
struct Key { };
struct Wait {
    std::chrono::milliseconds by;
};
using Step = std::variant<Flags, Key, Wait>;

struct Case {
    const char* name;
    std::vector<Step> steps;
    int begins;
    int ends;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class OptionHoldTest : public ::testing::TestWithParam<Case> { };

TEST_P(OptionHoldTest, ConfirmsOnlyAnAltHeldAlone)
{
    test::FakeClock clock;
    auto keys = std::make_unique<test::FakeKeySource>();
    // Taken before the move below, which hands the source to the monitor and leaves keys null. The
    // test goes on sending events through this pointer.
    test::FakeKeySource* source = keys.get();
    int begins = 0;
    int ends = 0;
    YorbOptionHoldMonitor monitor(
        std::move(keys), clock, [&] { ++begins; }, [&] { ++ends; });
    ASSERT_TRUE(monitor.isMonitoring());
    for (const Step& step : GetParam().steps) {
        if (const auto* f = std::get_if<Flags>(&step))
            source->flags(f->held);
        else if (std::holds_alternative<Key>(step))
            source->key(0x74, flags::option);
        else
            clock.advance(std::get<Wait>(step).by);
    }
    EXPECT_EQ(begins, GetParam().begins);
    EXPECT_EQ(ends, GetParam().ends);
}

const quint64 alt = flags::option;
const quint64 altCaps = flags::option | flags::capsLock;
const quint64 ctrlAlt = flags::control | flags::option;

// The hold is confirmed at 200 ms, so 199 ms gives neither callback. Caps Lock is ignored, but
// Control or another key before that moment spoils the press. Alt staying down alone afterwards
// does not revive it: all must be released first, as the last row shows. Once confirmed, a hold
// survives other keys and Control, and ends when Alt is released.
INSTANTIATE_TEST_SUITE_P(
    Gestures, OptionHoldTest,
    ::testing::Values(
        Case{"HeldAloneThenReleased", {Flags{alt}, Wait{200ms}, Flags{0}}, 1, 1},
        Case{"ReleasedTooSoon", {Flags{alt}, Wait{199ms}, Flags{0}, Wait{500ms}}, 0, 0},
        Case{"CapsLockDoesNotCount", {Flags{altCaps}, Wait{200ms}, Flags{flags::capsLock}}, 1, 1},
        Case{"AltTabIsNoHold", {Flags{alt}, Wait{100ms}, Key{}, Wait{500ms}, Flags{0}}, 0, 0},
        Case{"ControlJoiningSpoilsThePress", {Flags{alt}, Flags{ctrlAlt}, Flags{alt}, Wait{500ms}, Flags{0}}, 0, 0},
        Case{"PressedTogetherWithControl", {Flags{ctrlAlt}, Wait{500ms}, Flags{0}}, 0, 0},
        Case{"AConfirmedHoldIgnoresOtherKeys",
             {Flags{alt}, Wait{200ms}, Key{}, Flags{ctrlAlt}, Flags{alt}, Flags{0}},
             1,
             1},
        Case{"ANewPressAfterASpoiledOne", {Flags{ctrlAlt}, Flags{0}, Flags{alt}, Wait{200ms}, Flags{0}}, 1, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
