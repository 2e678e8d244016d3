#include "overlay/panels/YorbTranscriptionPillController.h"
#include "overlay/panels/YorbVoiceStatusPillController.h"
#include "ui/OwnWindow.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using Screen = FloatingPlacement::Screen;

// Two monitors side by side, the right one shorter; a desktop bar 32 high over the left one.
const Screen left{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}};
const Screen leftUnderBar{{0, 0, 1280, 1024}, {0, 32, 1280, 992}};
const Screen right{{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}};
// The open panel, 2 below the top of the work area at the right of the left monitor.
const QRegion panel(608, 2, 664, 620);
const QRegion panelUnderBar(608, 34, 664, 620);

} // namespace

TEST(PillPlacement, ThePillsKeepOffTheBarsAndTheOpenPanel)
{
    struct Case {
        const char* name;
        Screen screen;
        QRegion covered;
        QRect meetingPill;
        QRect voicePill;
    };
    const QList<Case> cases = {
        {"panel closed", left, {}, {470, 4, 340, 76}, {470, 0, 340, 60}},
        // Beside the panel, 8 away from it, rather than over its corner.
        {"panel open", left, panel, {260, 4, 340, 76}, {260, 0, 340, 60}},
        {"under a top bar", leftUnderBar, {}, {470, 36, 340, 76}, {470, 32, 340, 60}},
        {"under a top bar, panel open", leftUnderBar, panelUnderBar, {260, 36, 340, 76}, {260, 32, 340, 60}},
        {"the panel on the other monitor", right, panel, {2070, 4, 340, 76}, {2070, 0, 340, 60}},
        {"a wide monitor has room beside its panel",
         right,
         QRegion(2528, 2, 664, 620),
         {2070, 4, 340, 76},
         {2070, 0, 340, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YorbTranscriptionPillController::frameOn(c.screen, c.covered), c.meetingPill);
        EXPECT_EQ(YorbVoiceStatusPillController::frameOn(c.screen, c.covered), c.voicePill);
    }
}
