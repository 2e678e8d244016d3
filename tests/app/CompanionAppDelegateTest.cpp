/*
 * Takes the app delegate through launch, session restore, sign-in, sign-out, reopening and
 * quitting, with fakes in place of the backend, the clock and the key sources. An auth event
 * reported by the fake client passes through the auth manager to the delegate, which starts or
 * stops the companion and may schedule the panel. launch() has to come first, since it creates the
 * delegate and the spy. Queued sign-in values then need settle(), and delayed showings need the
 * clock to advance.
 */
#include "app/CompanionAppDelegate.h"
#include "FakeBackendAuthClient.h"
#include "ShellTestEnvironment.h"
#include "app/MenuBarPanelManager.h"
#include "companion/CompanionManager.h"
#include "companion/FakeCompanionParts.h"
#include "core/AnalyticsClient.h"
#include "core/AuthManager.h"
#include "platform/AppSettings.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

class DelegateTest : public ::testing::Test {
protected:
    test::ShellTestEnvironment environment;
    test::FakeBackendAuthClient client;
    test::FakeClock clock;
    AnalyticsClient analytics{clock};
    // Built in launch() and not with the fixture, so a test can first store a session, settings or
    // permissions for the launch to find. The delegate is declared after the auth manager it
    // refers to and is therefore destroyed before it.
    std::unique_ptr<AuthManager> auth;
    std::unique_ptr<CompanionAppDelegate> delegate;
    std::unique_ptr<QSignalSpy> runningChanges;
    std::shared_ptr<test::PermissionAnswers> permissions = std::make_shared<test::PermissionAnswers>();
    // Null until launch() hands its address to the fake parts, so it must not be read before that.
    test::FakeKeySource* shortcutKeys = nullptr;
    // The key sources the region-focus gesture made, gone once it let go of them.
    QList<QPointer<test::FakeKeySource>> regionFocusKeys;

    void launch()
    {
        auth = std::make_unique<AuthManager>(client, std::nullopt, clock);
        CompanionAppEnvironment env;
        env.clock = &clock;
        env.analytics = &analytics;
        env.loginItem =
            LoginItem(environment.path() + QStringLiteral("/autostart"), QStringLiteral("/opt/kolvi/kolvi"));
        env.companion = test::fakeCompanionParts(permissions, clock, &shortcutKeys);
        // Ownership goes to the caller, and the list keeps only a QPointer, which turns null when
        // the source is destroyed. That way a test can ask about a source that may be gone.
        env.regionFocusKeySource = [this](const QSet<quint32>&) {
            auto keys = std::make_unique<test::FakeKeySource>();
            regionFocusKeys.append(keys.get());
            return keys;
        };
        delegate = std::make_unique<CompanionAppDelegate>(*auth, std::move(env));
        // Attached before the launch call below, so that a start made during launching is counted
        // too.
        runningChanges =
            std::make_unique<QSignalSpy>(&delegate->companionManager(), &CompanionManager::isRunningChanged);
        delegate->applicationDidFinishLaunching();
    }
    bool regionFocusListens() const
    {
        // The null check comes first because a released source leaves an empty pointer in the
        // list.
        return std::any_of(regionFocusKeys.begin(), regionFocusKeys.end(),
                           [](const auto& keys) { return keys && keys->running; });
    }
    // Delivers the sign-in values queued so far.
    static void settle() { QCoreApplication::sendPostedEvents(); }
    bool panelVisible() const { return delegate->menuBarPanelManager()->isPanelVisible(); }
    void report(AuthChangeEvent event)
    {
        // A session goes along with every event, even signedOut, so the kind of event is what
        // tells the cases apart.
        client.report(event, test::FakeBackendAuthClient::sessionFor(QStringLiteral("a@b.c")));
        settle();
    }
};

TEST_F(DelegateTest, LaunchShowsThePanelAfterADelayAndBuildsTheShell)
{
    launch();
    settle();
    EXPECT_FALSE(panelVisible());
    // The showing hangs on the fake clock: delivering the queued events alone leaves the panel
    // hidden.
    clock.advance(300ms);
    EXPECT_TRUE(panelVisible());
    EXPECT_NE(delegate->regionFocusController(), nullptr);
    EXPECT_NE(delegate->updaterController(), nullptr);
    EXPECT_FALSE(delegate->companionManager().isRunning());
}

TEST_F(DelegateTest, ARestoredSessionStartsTheCompanionOnce)
{
    client.stored = test::FakeBackendAuthClient::sessionFor(QStringLiteral("a@b.c"));
    launch();
    // Turns the real event loop until the restore has come through. The fake clock stands still
    // meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->companionManagerIsStarted(); }));
    EXPECT_TRUE(delegate->companionManager().isRunning());
    // A token refresh neither starts it again nor schedules another showing.
    report(AuthChangeEvent::tokenRefreshed);
    // One change is the single start. A stop and restart on the refresh would make it three.
    EXPECT_EQ(runningChanges->size(), 1);
}

TEST_F(DelegateTest, OnboardedUserWithEveryPermissionGetsNoSecondShowing)
{
    AppSettings::setValue(QStringLiteral("hasCompletedOnboarding"), true);
    AppSettings::setValue(QStringLiteral("hasScreenContentPermission"), true);
    permissions->accessibility = true;
    launch();
    settle(); // the session restore finds nobody
    clock.advance(300ms); // the launch's showing
    // Hidden again so that a second showing could be noticed at all.
    delegate->menuBarPanelManager()->hidePanel();
    clock.advance(300ms);
    report(AuthChangeEvent::signedIn);
    // Well past the 300 ms after which a sign-in shows the panel when setup is still open.
    clock.advance(1000ms);
    EXPECT_TRUE(delegate->companionManager().isRunning());
    EXPECT_FALSE(panelVisible());
}

TEST_F(DelegateTest, SignInShowsTheSetupAndSignOutOnlyStops)
{
    launch();
    settle();
    clock.advance(300ms);
    delegate->menuBarPanelManager()->hidePanel();
    clock.advance(300ms);
    ASSERT_FALSE(panelVisible());

    // Neither onboarding nor permissions were set in this test, so signing in brings the panel
    // back for the setup.
    report(AuthChangeEvent::signedIn);
    EXPECT_TRUE(delegate->companionManager().isRunning());
    clock.advance(300ms);
    EXPECT_TRUE(panelVisible());

    report(AuthChangeEvent::signedOut);
    EXPECT_FALSE(delegate->companionManager().isRunning());
    EXPECT_TRUE(panelVisible()); // neither opened nor closed by the sign-out
    report(AuthChangeEvent::signedOut);
    // One start and one stop: the repeated sign-out adds no change.
    EXPECT_EQ(runningChanges->size(), 2);

    report(AuthChangeEvent::signedIn); // the same companion starts again
    EXPECT_TRUE(delegate->companionManager().isRunning());
}

TEST_F(DelegateTest, NothingWatchesTheKeyboardWhileNobodyIsSignedIn)
{
    // Granted up front, so that the silence below comes from nobody being signed in and not from a
    // lacking permission.
    permissions->accessibility = true;
    launch();
    settle();
    clock.advance(300ms);
    EXPECT_FALSE(shortcutKeys->running);
    EXPECT_FALSE(regionFocusListens());

    report(AuthChangeEvent::signedIn);
    EXPECT_TRUE(shortcutKeys->running);
    EXPECT_TRUE(regionFocusListens());

    report(AuthChangeEvent::signedOut);
    EXPECT_FALSE(shortcutKeys->running);
    EXPECT_FALSE(regionFocusListens());
}

TEST_F(DelegateTest, QuittingStopsTheCompanionEvenIfNobodySignedIn)
{
    launch();
    delegate->applicationWillTerminate();
    EXPECT_FALSE(delegate->companionManager().isRunning());
    // Stopping a companion that never ran must not signal a change.
    EXPECT_TRUE(runningChanges->isEmpty());
}

TEST_F(DelegateTest, ReopenShowsThePanelWhateverTheSignInState)
{
    launch();
    clock.advance(300ms);
    delegate->menuBarPanelManager()->hidePanel();
    clock.advance(300ms);
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    // Checked without moving the clock: reopening shows the panel at once, unlike the launch.
    EXPECT_TRUE(panelVisible());
}

} // namespace
