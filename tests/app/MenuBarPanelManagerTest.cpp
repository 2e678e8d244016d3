/*
 * Drives the tray panel's manager through showing, hiding, placing and refitting, with a companion
 * built from fake parts and a clock that moves only when a test advances it. Shows, hides and
 * presses leave work on that clock, so tests step it by 0 ms to run what is due, or to either side
 * of a delay. Waits through QTest::qWaitFor use real time instead and let Qt's event loop deliver
 * resizes and activation. Requests to the panel come by direct calls, through the companion's
 * channel or from the tray icon.
 */
#include "app/MenuBarPanelManager.h"
#include "FakeBackendAuthClient.h"
#include "ShellTestEnvironment.h"
#include "app/CompanionComposition.h"
#include "app/KeyablePanel.h"
#include "app/PanelChannel.h"
#include "companion/CompanionManager.h"
#include "companion/FakeCompanionParts.h"
#include "core/AuthManager.h"
#include "core/Settings.h"
#include "glass/PanelAppearance.h"
#include "glass/TestPanelGlass.h"
#include "overlay/panels/YorbVoiceStatusPillController.h"
#include "panel/CompanionPanelView.h"
#include "panel/PanelRouter.h"
#include "panel/kit/PanelSwitch.h"
#include "panel/pages/settings/PanelSettingsContent.h"
#include "panel/pages/settings/SettingsSwitchRow.h"
#include "panel/pages/setup/PanelSetupContent.h"
#include "panel/widgets/YorbUpcomingEventsCard.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "support/FakeClickMonitor.h"
#include "support/FakeClock.h"
#include "tools/services/SpotifyNowPlayingManager.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The members are built in the order written and destroyed in reverse, and later ones hold on to
// earlier ones: companionParts() runs during this and uses the permissions, clock and settings,
// and the manager takes the companion, its channel and the press records. Moving a member above
// what it uses would hand out an object that does not exist yet.
class PanelManagerTest : public ::testing::Test {
protected:
    test::ShellTestEnvironment environment;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, Clock::system()};
    test::FakeClock clock;
    std::shared_ptr<test::PermissionAnswers> permissions = std::make_shared<test::PermissionAnswers>();
    // The companion's and the panel's, as in the program, on a file of the test's own.
    QTemporaryDir settingsFolder;
    Settings settings{settingsFolder.filePath(QStringLiteral("Kolvi.conf"))};
    std::unique_ptr<CompanionManager> built = CompanionComposition::build(auth, companionParts());
    CompanionManager& companion = *built;
    PanelChannel companionRequests;
    test::TestPanelGlass glass{clock};
    test::MonitorRecord leftPresses;
    test::MonitorRecord rightPresses;
    bool programHasKeyboard = false;
    MenuBarPanelManager manager{std::make_unique<StatusItem>(),
                                companion,
                                companionRequests,
                                auth,
                                clock,
                                settings,
                                glass.glass(),
                                {std::make_unique<test::FakeClickMonitor>(leftPresses),
                                 std::make_unique<test::FakeClickMonitor>(rightPresses),
                                 [this] { return programHasKeyboard; }}};
    QSignalSpy animatingIn{&manager.panelAppearance(), &PanelAppearance::animatingIn};
    QSignalSpy animatingOut{&manager.panelAppearance(), &PanelAppearance::animatingOut};
    CompanionManager::Dependencies companionParts()
    {
        CompanionManager::Dependencies parts = test::fakeCompanionParts(permissions, clock);
        parts.settings = &settings;
        return parts;
    }
    void grantAllPermissions()
    {
        permissions->accessibility = true;
        settings.setValue(Settings::screenContentPermission, true);
        companion.refreshPermissions();
        ASSERT_TRUE(companion.allPermissionsGranted());
    }
    // A press of the button that record watches, with the pointer at globalPos.
    static void press(const test::MonitorRecord& record, const QPoint& globalPos)
    {
        ASSERT_TRUE(record.handler);
        // The handler is given no position, so the pointer has to be moved before it runs.
        QCursor::setPos(globalPos);
        record.handler();
    }
    void signIn()
    {
        // Signs in by the service's own report and not through the form; auth must have taken it
        // in by the time the signal returns.
        client.report(AuthChangeEvent::signedIn, test::FakeBackendAuthClient::sessionFor(QStringLiteral("a@b.c")));
        ASSERT_TRUE(auth.isSignedIn());
    }
};

TEST_F(PanelManagerTest, ShowsTheSignInFormAndFitsItUnderTheTopOfTheScreen)
{
    manager.showPanel();
    clock.advance(0ms);
    ASSERT_TRUE(manager.isPanelVisible());
    EXPECT_NE(manager.panelView()->authView(), nullptr);
    const QRect frame = manager.panel()->geometry();
    EXPECT_EQ(frame.width(), 664);
    EXPECT_EQ(frame.height(), manager.panelView()->sizeHint().height());
    const QScreen* screen = manager.panel()->screen();
    EXPECT_EQ(frame.top(), screen->availableGeometry().top() + 2);
    EXPECT_EQ(animatingIn.count(), 1);
    EXPECT_TRUE(manager.voiceStatusPill()->isSuppressed);

    // Asking again for the same screen changes nothing.
    companionRequests.showPanel();
    clock.advance(0ms);
    EXPECT_EQ(animatingIn.count(), 1);
}

TEST_F(PanelManagerTest, TheCompanionOpensThePanelTurnsItToItsCapabilitiesAndClosesIt)
{
    signIn();
    companionRequests.showCapabilities();
    EXPECT_EQ(manager.panelView(), nullptr) << "no panel is made only to turn a page";

    companionRequests.showPanel();
    clock.advance(0ms);
    ASSERT_TRUE(manager.isPanelVisible());
    companionRequests.showCapabilities();
    EXPECT_EQ(manager.panelView()->router().currentPage(), PanelPageId::capabilities);

    companionRequests.dismissPanel();
    clock.advance(300ms);
    EXPECT_FALSE(manager.isPanelVisible());
}

TEST_F(PanelManagerTest, TheTaskbarSwitchListsTheShownPanelInTheTaskbarAtOnce)
{
    signIn();
    manager.showPanel();
    clock.advance(0ms);
    manager.panelView()->router().showPage(PanelPageId::settings);
    auto* page = qobject_cast<PanelSettingsContent*>(manager.panelView()->router().page());
    ASSERT_NE(page, nullptr);
    KeyablePanel* panel = manager.panel();
    EXPECT_FALSE(panel->isInTaskbar());

    // On and then off again, with no step of the clock in between, since the change has to show at
    // once. Visibility is checked because Qt hides a widget when its window flags change, so the
    // panel has to be shown again.
    for (const bool inTaskbar : {true, false}) {
        page->taskbarRow()->toggle()->click();
        EXPECT_EQ(panel->isInTaskbar(), inTaskbar);
        EXPECT_EQ(panel->windowType(), inTaskbar ? Qt::Window : Qt::Tool);
        EXPECT_TRUE(manager.isPanelVisible());
        EXPECT_EQ(companion.isDockIconEnabled(), inTaskbar);
    }
}

TEST_F(PanelManagerTest, AShowDuringTheHideKeepsThePanelOnScreen)
{
    manager.showPanel();
    clock.advance(0ms);
    manager.hidePanel();
    EXPECT_EQ(animatingOut.count(), 1);
    // A hide left running would end by 280 ms. The show comes at 100 ms, and the further 1000 ms
    // prove that the old hide no longer closes the panel or brings back the pill.
    clock.advance(100ms);
    manager.showPanel();
    clock.advance(1000ms);
    EXPECT_TRUE(manager.isPanelVisible());
    EXPECT_EQ(animatingIn.count(), 2);
    EXPECT_TRUE(manager.voiceStatusPill()->isSuppressed);
}

TEST_F(PanelManagerTest, ThePillReturnsWhenTheHideCompletes)
{
    manager.showPanel();
    clock.advance(0ms);
    manager.hidePanel();
    // The hide is still going at 270 ms and over at 280 ms. The pill stays suppressed until then,
    // so the two are not on screen together.
    clock.advance(270ms);
    EXPECT_TRUE(manager.voiceStatusPill()->isSuppressed);
    EXPECT_TRUE(manager.isPanelVisible());
    clock.advance(10ms);
    EXPECT_FALSE(manager.isPanelVisible());
    EXPECT_FALSE(manager.voiceStatusPill()->isSuppressed);
    EXPECT_TRUE(manager.voiceStatusPill()->isOrderedFront());
}

TEST_F(PanelManagerTest, ClosedWhileSignedOutStaysClosedUntilSomeoneSignsIn)
{
    manager.showPanel();
    companionRequests.dismissPanel();
    clock.advance(300ms);
    ASSERT_FALSE(manager.isPanelVisible());
    EXPECT_TRUE(manager.userClosedPanelWhileSignedOut());

    // Neither of these shows comes from a click on the tray icon, and both are ignored after the
    // user's own closing; 400 ms covers the delayed one, which would come at 300 ms.
    companionRequests.showPanel();
    manager.showPanelAfterDelay();
    clock.advance(400ms);
    EXPECT_FALSE(manager.isPanelVisible());

    manager.statusItemClicked(); // the tray icon still opens it
    EXPECT_TRUE(manager.isPanelVisible());
    manager.statusItemClicked(); // and closes it
    clock.advance(300ms);
    EXPECT_FALSE(manager.isPanelVisible());

    // Signing in lifts the refusal but opens nothing by itself here: the panel appears with the
    // delayed show, at 300 ms and not at 299.
    signIn();
    manager.showPanelAfterDelay();
    clock.advance(299ms);
    EXPECT_FALSE(manager.isPanelVisible());
    clock.advance(1ms);
    EXPECT_TRUE(manager.isPanelVisible());
}

TEST_F(PanelManagerTest, ANewUsersHomeIsTheSetupPageAndAnOnboardedOnesTheDashboardGlancingAtTheCalendar)
{
    signIn();
    manager.showPanel();
    clock.advance(0ms);
    EXPECT_NE(manager.panelView()->findChild<PanelSetupContent*>(), nullptr);
    EXPECT_EQ(manager.panelView()->findChild<YorbUpcomingEventsCard*>(), nullptr);

    // Each answer is refreshed and waited for before the next one is given, and the onboarding
    // flag comes last, so the home page turns from the setup to the dashboard with everything
    // already granted.
    permissions->accessibility = true;
    QCoro::waitFor(companion.refreshPermissions());
    settings.setValue(Settings::screenContentPermission, true);
    QCoro::waitFor(companion.refreshPermissions());
    ASSERT_TRUE(companion.allPermissionsGranted());
    settings.setValue(Settings::hasCompletedOnboarding, true);
    auto* card = manager.panelView()->findChild<YorbUpcomingEventsCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    // Without a session the calendar can't be asked; the panel is fitted to the new line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->content() == YorbUpcomingEventsCard::Content::failed; }, 5000));
    EXPECT_EQ(card->statusText(), QStringLiteral("Couldn't load your calendar"));
    // Each fit waits its turn on the clock.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(0ms);
            return manager.panel()->height() == manager.panelView()->sizeHint().height();
        },
        5000));
}

TEST_F(PanelManagerTest, TheMusicPlayerIsAskedOnlyWhileThePanelIsShown)
{
    SpotifyNowPlayingManager& nowPlaying = manager.spotifyNowPlaying();
    EXPECT_FALSE(nowPlaying.isPolling());
    manager.showPanel();
    clock.advance(0ms);
    EXPECT_TRUE(nowPlaying.isPolling());
    manager.hidePanel();
    // Asking stops when the hide begins, not when it ends, and the second that follows shows that
    // its completion does not start it again.
    EXPECT_FALSE(nowPlaying.isPolling());
    clock.advance(1s);
    EXPECT_FALSE(nowPlaying.isPolling());
    manager.statusItemClicked();
    EXPECT_TRUE(nowPlaying.isPolling());
}

TEST_F(PanelManagerTest, ANewPageRefitsThePanel)
{
    manager.showPanel();
    clock.advance(0ms);
    // Taken while the form is shown, as the height the new page must differ from. The top is
    // compared too, since a refit has to move the panel's bottom edge and leave its top in place.
    const int formHeight = manager.panel()->height();
    signIn(); // the form gives way to the home page, which asks for a re-fit
    clock.advance(0ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.panel()->height() != formHeight; }, 2000));
    const int top = manager.panel()->geometry().top();
    EXPECT_EQ(top, manager.panel()->screen()->availableGeometry().top() + 2);
}

// What is wrong with the form as laid out: its parts, from top to bottom, must each lie wholly below
// the one before, none cut short. None when all is well.
std::optional<QString> formLayoutProblem(const QWidget& form)
{
    // The names stand in the order of the parts in the form, as each is compared with the one
    // before it. A part entered at the wrong place would be reported as an overlap, and one left
    // out is not checked.
    const char* const names[] = {"appIcon",       "title",     "subtitle",     "emailField",
                                 "passwordField", "errorLine", "submitButton", "modeSwitch"};
    int previousBottom = 0;
    for (const char* name : names) {
        const auto* part = form.findChild<QWidget*>(QString::fromLatin1(name));
        if (!part)
            return QStringLiteral("no %1").arg(QLatin1String(name));
        // A hidden part, such as the error line while there is no error, takes no room, so
        // previousBottom stays that of the last visible one.
        if (!part->isVisible())
            continue;
        const QRect area(part->mapTo(&form, QPoint(0, 0)), part->size());
        if (area.top() < previousBottom)
            return QStringLiteral("%1 starts at %2, above the end of the part before (%3)")
                .arg(QLatin1String(name))
                .arg(area.top())
                .arg(previousBottom);
        // Wrapped text needs more height the narrower it is, so such a part is measured at the
        // width it got; the others are held to their smallest hint.
        const int needed =
            part->hasHeightForWidth() ? part->heightForWidth(part->width()) : part->minimumSizeHint().height();
        if (area.height() < needed)
            return QStringLiteral("%1 is %2 high for %3").arg(QLatin1String(name)).arg(area.height()).arg(needed);
        // QRect::bottom() is the last row inside the rectangle, so the next free row is one
        // further: a part at 10 with height 20 has its bottom at 29, and the next may start at 30.
        previousBottom = area.bottom() + 1;
    }
    return std::nullopt;
}

TEST_F(PanelManagerTest, AnErrorLineComingOrGoingRefitsThePanelAroundTheWholeForm)
{
    manager.showPanel();
    clock.advance(0ms);
    const int formHeight = manager.panel()->height();
    // Runs the refit the form asked for, then tells whether the form is whole.
    const auto whole = [&] {
        clock.advance(0ms);
        return !formLayoutProblem(*manager.panelView()->authView());
    };
    const QString messages[] = {
        QStringLiteral("The account service didn't answer in time."),
        QStringLiteral("Kolvi is not configured: set BackendProjectURL and BackendAnonKey in "
                       "/home/someone/.config/Yorb/deployment.conf or the environment variables "
                       "KOLVI_BackendProjectURL and KOLVI_BackendAnonKey."),
    };
    for (const QString& message : messages) {
        SCOPED_TRACE(message.toStdString());
        client.failure = authError(message);
        QCoro::waitFor(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("password")));
        ASSERT_TRUE(auth.errorMessage().has_value());
        // The layout and the height settle only as events are delivered, so both are asked again
        // until they agree. An empty text in the failure means that the form is whole and the
        // height is what differs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return whole() && manager.panel()->height() > formHeight; }, 2000))
            << formLayoutProblem(*manager.panelView()->authView()).value_or(QString()).toStdString();

        auth.clearErrorMessage();
        EXPECT_TRUE(QTest::qWaitFor([&] { return whole() && manager.panel()->height() == formHeight; }, 2000))
            << formLayoutProblem(*manager.panelView()->authView()).value_or(QString()).toStdString();
    }
}

TEST_F(PanelManagerTest, APressOutsideClosesOnceAllPermissionsAreGrantedOrWhileTheProgramHasTheKeyboard)
{
    EXPECT_FALSE(leftPresses.event) << "no presses are watched while the panel is closed";
    manager.showPanel();
    clock.advance(0ms);
    ASSERT_EQ(leftPresses.event, GlobalClickMonitor::Event::leftButtonDown);
    ASSERT_EQ(rightPresses.event, GlobalClickMonitor::Event::rightButtonDown);
    const QPoint inside = manager.panel()->geometry().center();
    const QPoint outside = manager.panel()->geometry().bottomLeft() + QPoint(-50, 50);

    // Another program in front and a permission missing: the user may be granting it there.
    press(leftPresses, inside);
    press(rightPresses, outside);
    clock.advance(400ms);
    EXPECT_TRUE(manager.isPanelVisible());

    // Asked once the press has had its effect: a window of the program took the keyboard.
    press(rightPresses, outside);
    // Set after the press and before its check, which proves that the keyboard is asked about when
    // the 300 ms are over and not at the press. Hiding then starts at 300 ms and ends within 280
    // ms more.
    programHasKeyboard = true;
    clock.advance(299ms);
    EXPECT_TRUE(manager.isPanelVisible());
    clock.advance(1ms);
    EXPECT_EQ(animatingOut.count(), 1);
    clock.advance(280ms);
    EXPECT_FALSE(manager.isPanelVisible());
    EXPECT_FALSE(leftPresses.event) << "the closed panel watches no presses";
    EXPECT_FALSE(rightPresses.event);

    programHasKeyboard = false;
    manager.showPanel();
    clock.advance(0ms);
    grantAllPermissions();
    // A field's menu, open from the panel, reaches outside it: a press on it is the panel's.
    QMenu fieldMenu;
    fieldMenu.addAction(QStringLiteral("Paste"));
    // The menu opens at the very point that is pressed next, so the same press is tried twice:
    // ignored while the popup is active, closing the panel once it is gone.
    fieldMenu.popup(outside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &fieldMenu; }));
    press(leftPresses, outside);
    clock.advance(400ms);
    EXPECT_EQ(animatingOut.count(), 1);
    fieldMenu.close();

    press(leftPresses, outside);
    clock.advance(300ms);
    EXPECT_EQ(animatingOut.count(), 2);
    clock.advance(280ms);
    EXPECT_FALSE(manager.isPanelVisible());
}

TEST_F(PanelManagerTest, ThePanelStaysWhenTheKeyboardGoesElsewhereWithoutAPress)
{
    grantAllPermissions();
    manager.showPanel();
    clock.advance(0ms);
    // The panel must have the keyboard first and be seen to lose it below, or the 2000 ms without
    // a closing would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(manager.panel()));
    // As a tray host hands the keyboard back to the window the user came from after its click,
    // the pointer still on the icon, outside the panel.
    QCursor::setPos(manager.panel()->geometry().bottomLeft() + QPoint(-50, 50));
    QWidget before;
    before.show();
    before.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.panel()->isActiveWindow(); }));

    clock.advance(2000ms);
    EXPECT_TRUE(manager.isPanelVisible());
    EXPECT_EQ(animatingOut.count(), 0);
}

TEST_F(PanelManagerTest, AShowAskedForAfterAClickOutsideKeepsThePanel)
{
    grantAllPermissions();
    manager.showPanel();
    clock.advance(0ms);
    const QPoint outside = manager.panel()->geometry().bottomLeft() + QPoint(-50, 50);

    // The show comes while the click is still to be checked, as it can on a busy machine.
    press(leftPresses, outside);
    // At 100 ms the check of the press is still 200 ms away. The show withdraws it, so no hide
    // starts, even though all permissions are granted and the press was outside.
    clock.advance(100ms);
    companionRequests.showPanel();
    clock.advance(2000ms);
    EXPECT_TRUE(manager.isPanelVisible());
    EXPECT_EQ(animatingOut.count(), 0);
}

TEST_F(PanelManagerTest, CaretOffsetIsPublishedForTheGlass)
{
    manager.showPanel();
    // Without a tray geometry the panel anchors 40 pixels inside the right edge and is clamped.
    const QRect screen = manager.panel()->screen()->geometry();
    // The sum is used because QRect::right() is one less. On a screen 1920 wide starting at 0 the
    // anchor is 1880; the panel, kept 8 pixels from the edge, has its middle at 1580, and the
    // caret is 300 to the right of it.
    const qreal anchor = screen.x() + screen.width() - 40;
    const QRect frame = manager.panel()->geometry();
    EXPECT_DOUBLE_EQ(glass.chrome.caretOffsetX(), anchor - (frame.x() + frame.width() / 2.0));
    EXPECT_NE(glass.chrome.caretOffsetX(), 0);
}

} // namespace

namespace {

TEST_F(PanelManagerTest, TheTrayMenuOpensThePanelAndOffersToQuit)
{
    ASSERT_NE(manager.statusMenu(), nullptr);
    if (const QSystemTrayIcon* icon = manager.statusItem()) { // there only once a tray is
        EXPECT_EQ(icon->contextMenu(), manager.statusMenu());
    }
    const QList<QAction*> actions = manager.statusMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open Kolvi"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Quit Kolvi"));
    actions[0]->trigger();
    clock.advance(0ms);
    EXPECT_TRUE(manager.isPanelVisible());
}

TEST_F(PanelManagerTest, ThePanelShowsTheCompanionsImprovedTextUntilTheCompanionStops)
{
    signIn();
    manager.showPanel();
    clock.advance(0ms);
    // The gate changes as soon as the text is set, without a step of the clock. Stopping the
    // companion has to take the text away, or the panel would keep showing it in place of the
    // pages.
    companion.setCurrentImprovedText(QStringLiteral("Better words."));
    EXPECT_EQ(manager.panelView()->gate(), CompanionPanelView::Gate::improvedText);
    companion.stop();
    EXPECT_EQ(manager.panelView()->gate(), CompanionPanelView::Gate::pages);
}

} // namespace
