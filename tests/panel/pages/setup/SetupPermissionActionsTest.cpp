/*
 * Tests where a press on a permission button leads: to a request to the desktop, to a settings
 * pane, or to a hint with a sentence. The actions get their answers from the fake desktop and
 * write to the settings; the tests read the desktop's two lists and a spy on the hint signal. The
 * order of presses within a test matters, because a later press can act differently from the
 * first.
 */
#include "panel/pages/setup/SetupPermissionActions.h"
#include "FakePermissionDesktop.h"
#include "app/ShellTestEnvironment.h"
#include "core/Settings.h"
#include <QCoroTask>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kolvi::test {
namespace {

using Pane = PermissionDesktop::Pane;

class SetupPermissionActionsTest : public ::testing::Test {
protected:
    // Stands first so that it is in place before the settings are built and goes after them.
    ShellTestEnvironment environment;
    Settings settings;
    // Owned by actions through the unique_ptr made in the next member; this pointer is for
    // reaching the fake and is valid while actions lives.
    FakePermissionDesktop* desktop = new FakePermissionDesktop;
    SetupPermissionActions actions{std::unique_ptr<PermissionDesktop>(desktop), settings};
    QSignalSpy hints{&actions, &SetupPermissionActions::hint};
};

TEST_F(SetupPermissionActionsTest, AccessibilityIsAskedForOnceARunThenItsSettingsOpen)
{
    desktop->trusted = true;
    // The grant is a coroutine that awaits the trust answer, so it is run to its end before
    // anything is checked.
    QCoro::waitFor(actions.grantAccessibility());
    EXPECT_TRUE(desktop->asked.isEmpty() && desktop->opened.isEmpty()) << "already trusted: nothing at all";
    EXPECT_FALSE(actions.didRequestAccessibilityPrompt());

    desktop->trusted = false;
    QCoro::waitFor(actions.grantAccessibility());
    EXPECT_EQ(desktop->asked, QStringList{QStringLiteral("accessibility")});
    EXPECT_TRUE(desktop->opened.isEmpty());
    // Second press in the same run: nothing is asked again, and the settings pane opens instead.
    QCoro::waitFor(actions.grantAccessibility());
    EXPECT_EQ(desktop->asked.size(), 1) << "the bus is switched on once a run";
    EXPECT_EQ(desktop->opened, QList<Pane>{Pane::accessibility});
    EXPECT_TRUE(hints.isEmpty());

    // With the prompt used up and no settings to open, the sentence is what remains.
    desktop->hasSettings = false;
    QCoro::waitFor(actions.grantAccessibility());
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints.at(0).at(0).toString(), SetupPermissionActions::accessibilityHint);

    // A new run (a relaunch) asks first again.
    SetupPermissionActions nextRun(std::make_unique<FakePermissionDesktop>(), settings);
    EXPECT_FALSE(nextRun.didRequestAccessibilityPrompt());
}

TEST_F(SetupPermissionActionsTest, FindAppShowsTheProgramThenTheAccessibilitySettingsWhateverTheTrust)
{
    // Trust makes grantAccessibility() do nothing, but findApp() acts all the same.
    desktop->trusted = true;
    actions.findApp();
    EXPECT_EQ(desktop->asked, QStringList{QStringLiteral("reveal")});
    EXPECT_EQ(desktop->opened, QList<Pane>{Pane::accessibility});
}

TEST_F(SetupPermissionActionsTest, TheMicrophoneIsTriedWhileUndecidedElseItsSettingsOpenOrASentenceSaysWhatToDo)
{
    actions.grantMicrophone();
    EXPECT_EQ(desktop->asked, QStringList{QStringLiteral("microphone")});
    EXPECT_TRUE(desktop->opened.isEmpty());

    // An authorized microphone opens its pane too, unlike accessibility, where a press does
    // nothing once trusted.
    for (const AuthorizationStatus status : {AuthorizationStatus::denied, AuthorizationStatus::authorized}) {
        desktop->microphone = status;
        actions.grantMicrophone();
    }
    EXPECT_EQ(desktop->asked.size(), 1);
    EXPECT_EQ(desktop->opened, QList<Pane>({Pane::microphone, Pane::microphone}));
    EXPECT_TRUE(hints.isEmpty());

    desktop->hasSettings = false;
    // The status is still authorized from the loop's last round, so the press tries the settings
    // and falls back to the hint.
    actions.grantMicrophone();
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints.at(0).at(0).toString(), SetupPermissionActions::microphoneHint);
}

TEST_F(SetupPermissionActionsTest, ScreenRecordingIsConfirmedWhereTheSessionCanCaptureAndExplainedWhereItCannot)
{
    actions.grantScreenRecording();
    EXPECT_TRUE(settings.value(Settings::screenRecordingConfirmed));
    EXPECT_TRUE(desktop->asked.isEmpty() && desktop->opened.isEmpty() && hints.isEmpty())
        << "capture allowed: only the confirmation is written";

    // Put back to false, so the check below shows that a press without capture does not write the
    // confirmation.
    settings.setValue(Settings::screenRecordingConfirmed, false);
    desktop->canCapture = false;
    actions.grantScreenRecording();
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints.at(0).at(0).toString(), SetupPermissionActions::screenRecordingHint);
    EXPECT_TRUE(desktop->opened.isEmpty());
    EXPECT_FALSE(settings.value(Settings::screenRecordingConfirmed));
    // The first press without capture gave the sentence and opened nothing; this second one opens
    // the pane.
    actions.grantScreenRecording();
    EXPECT_EQ(desktop->opened, QList<Pane>{Pane::screenRecording}) << "later presses open the settings";
}

} // namespace
} // namespace kolvi::test
