/*
 * Sets onboarding, permissions, overlay and account in the fakes and reads the message, checklist
 * and buttons the setup page makes of them. Some tests prepare the fakes before the page is built;
 * others change them while it is open and expect it to follow without being rebuilt by the test.
 * Presses run the other way, from the page's buttons into counters on the fakes. The page is not
 * put on screen here, so visibility is judged by hidden flags.
 */
#include "panel/pages/setup/PanelSetupContent.h"
#include "FakePermissionDesktop.h"
#include "glass/PanelColors.h"
#include "panel/FakePanelContext.h"
#include "panel/kit/PanelDivider.h"
#include "panel/pages/home/AccountRow.h"
#include "panel/pages/home/StatusDot.h"
#include "panel/pages/setup/PermissionRow.h"
#include "panel/pages/setup/SetupPermissionActions.h"
#include "ui/ElidedLabel.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kolvi::test {
namespace {

using Message = PanelSetupContent::Message;

// Turns the checklist into plain strings with a tick on granted rows, so that one comparison
// covers presence, order and state: a granted microphone reads "Microphone ✓", a missing one
// "Microphone".
QStringList titles(const PanelSetupContent& page)
{
    QStringList titles;
    for (const PermissionRow* row : page.rows())
        titles.append(row->title() + (row->isGranted() ? QStringLiteral(" ✓") : QString()));
    return titles;
}

// Asks isHidden() because the page itself is not shown, which makes isVisible() false for every
// label in it. A label counts as hidden only if it was hidden itself; one inside a hidden parent
// still passes as shown.
bool shows(const QWidget& page, const QString& text)
{
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->text() == text && !label->isHidden())
            return true;
    }
    return false;
}

class PanelSetupContentTest : public ::testing::Test {
protected:
    // Called after the test has set the fakes, so the page's first state already reflects them.
    std::unique_ptr<PanelSetupContent> makePage() { return std::make_unique<PanelSetupContent>(fakes.context()); }

    FakePanelContext fakes;
    // Both this and actions borrow from fakes, which has to stay declared above them because
    // members are initialised in order of declaration.
    FakePermissionDesktop* desktop = fakes.permissionDesktop;
    SetupPermissionActions& actions = fakes.permissionActions;
};

TEST_F(PanelSetupContentTest, TheMessageTheChecklistAndStartFollowOnboardingAndThePermissions)
{
    struct Case {
        const char* name;
        QStringList rows;
        Message message;
        bool onboarded;
        bool microphone, accessibility, screenRecording, screenContent;
        bool start;
    };
    // The second case has screen content granted and still expects no row for it, since that row
    // depends on screen recording. The third expects no rows at all, because the checklist goes
    // once everything is granted.
    const Case cases[] = {
        {"new, microphone missing",
         {"Microphone", "Accessibility ✓", "Screen Recording ✓", "Screen Content ✓"},
         Message::welcome,
         false,
         false,
         true,
         true,
         true,
         false},
        {"new, screen recording missing",
         {"Microphone ✓", "Accessibility ✓", "Screen Recording"},
         Message::welcome,
         false,
         true,
         true,
         false,
         true,
         false},
        {"new, all granted", {}, Message::allSet, false, true, true, true, true, true},
        {"onboarded, accessibility revoked",
         {"Microphone ✓", "Accessibility", "Screen Recording ✓", "Screen Content ✓"},
         Message::revoked,
         true,
         true,
         false,
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes are shared by all cases, so each one sets the onboarding and all four
        // permissions, leaving nothing over from the case before.
        fakes.settings.setValue(Settings::hasCompletedOnboarding, c.onboarded);
        fakes.home.setPermissions(c.microphone, c.accessibility, c.screenRecording, c.screenContent);
        auto page = makePage();
        EXPECT_EQ(page->message(), c.message);
        EXPECT_EQ(titles(*page), c.rows);
        EXPECT_EQ(page->startButton() != nullptr, c.start);
        // Each sentence is checked both ways: it must show with its own message and be absent with
        // the other two.
        EXPECT_EQ(shows(*page, QStringLiteral("You're all set. Hit Start to meet Kolvi.")),
                  c.message == Message::allSet);
        EXPECT_EQ(shows(*page, QStringLiteral("Permissions needed")), c.message == Message::revoked);
        EXPECT_EQ(shows(*page, QStringLiteral("Welcome to Kolvi.")), c.message == Message::welcome);
    }
}

TEST_F(PanelSetupContentTest, StartCompletesOnboardingOnlyWhileItIsOffered)
{
    auto page = makePage();
    // The fake's permissions are left as they come; this makes sure that they let Start be offered
    // before it is pressed.
    ASSERT_NE(page->startButton(), nullptr);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    EXPECT_EQ(fakes.home.onboardings, 1);

    // Changed by the test itself while the page is open, so the page must react to the setting and
    // not just to its own button. Ask startButton() again after such a change, as it then returns
    // null.
    fakes.settings.setValue(Settings::hasCompletedOnboarding, true);
    EXPECT_EQ(page->startButton(), nullptr) << "the page follows the onboarding at once";
}

TEST_F(PanelSetupContentTest, TheRowsFollowThePermissionsAndAQuickSecondScreenContentPressStartsNoSecondTest)
{
    fakes.home.setPermissions(true, true, true, false);
    auto page = makePage();
    PlainButton* grant = page->grantButton(QStringLiteral("Screen Content"));
    ASSERT_NE(grant, nullptr);
    QTest::mouseClick(grant, Qt::LeftButton);
    // Goes past the button, so the count of 1 shows a guard behind it, one that does not depend on
    // the button being disabled in time.
    page->grantScreenContent();
    EXPECT_EQ(fakes.home.screenContentRequests, 1);

    // Marks the request as over before its result arrives with the new permissions.
    fakes.home.requestingScreenContent = false;
    fakes.home.setPermissions(true, true, true, true);
    EXPECT_TRUE(page->rows().isEmpty()) << "the checklist goes once all is granted";
    EXPECT_NE(page->startButton(), nullptr);

    fakes.home.setPermissions(true, true, false, true);
    EXPECT_EQ(titles(*page), QStringList({"Microphone ✓", "Accessibility ✓", "Screen Recording"}))
        << "no screen content without screen recording";
    EXPECT_FALSE(page->row(QStringLiteral("Screen Recording"))->description().isEmpty())
        << "the row says why the screen can't be seen";
    // The microphone stays missing in both rounds. With all four granted the checklist would be
    // gone, and there would be no row to ask for its description.
    for (const bool granted : {false, true}) {
        fakes.home.setPermissions(false, true, true, granted);
        EXPECT_FALSE(page->row(QStringLiteral("Screen Content"))->description().isEmpty())
            << "like the row above it, granted: " << granted;
    }
}

TEST_F(PanelSetupContentTest, AButtonThatCanOpenNothingLeavesASentenceSayingWhatToDo)
{
    fakes.home.setPermissions(false, true, true, true);
    // Both settings are needed to reach the sentence: an undecided microphone would be asked for
    // instead, and with settings present their pane would open.
    desktop->microphone = AuthorizationStatus::denied;
    desktop->hasSettings = false;
    auto page = makePage();
    QTest::mouseClick(page->grantButton(QStringLiteral("Microphone")), Qt::LeftButton);
    EXPECT_EQ(page->hint(), SetupPermissionActions::microphoneHint);
    EXPECT_TRUE(shows(*page, SetupPermissionActions::microphoneHint));
}

TEST_F(PanelSetupContentTest, TheTopBarTheAccountAndQuit)
{
    fakes.home.setOverlayVisible(false);
    auto page = makePage();
    EXPECT_EQ(page->findChild<AccountRow*>(), nullptr) << "no address, no account section";
    EXPECT_TRUE(shows(*page, QStringLiteral("Setup")));
    // The same dot is read again after the voice state changes, so the page has to recolour it in
    // place, not replace it.
    StatusDot* dot = page->findChild<StatusDot*>();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->color(), PanelColors::adaptiveTextColor(0.52));
    fakes.home.setOverlayVisible(true);
    fakes.home.setVoiceState(CompanionVoiceState::awaitingUserStep);
    EXPECT_EQ(dot->color(), YorbPalette::amber());
    EXPECT_TRUE(shows(*page, QStringLiteral("Setup"))) << "only the dot changes";

    QTest::mouseClick(page->findChild<PlainButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_EQ(fakes.dismissals, 1);

    // The sign-in is reported by the auth client while the page is open, and the account row
    // missing above has to appear without a new page.
    fakes.client.report(AuthChangeEvent::signedIn,
                        FakeBackendAuthClient::sessionFor(QStringLiteral("ada@example.com")));
    AccountRow* account = page->findChild<AccountRow*>();
    ASSERT_NE(account, nullptr) << "the page follows the account";
    // Compares the full text, because an elided label may show a shortened form of it.
    EXPECT_EQ(account->emailLabel()->fullText(), QStringLiteral("ada@example.com"));
    EXPECT_EQ(page->findChildren<PanelDivider*>().size(), 2) << "one under the top bar, one over the account";

    QTest::mouseClick(page->quitButton(), Qt::LeftButton);
    EXPECT_EQ(fakes.home.quits, 1);
}

} // namespace
} // namespace kolvi::test
