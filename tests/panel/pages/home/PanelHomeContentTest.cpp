/*
 * Checks which of two pages the home tab holds, the dashboard or the setup page, as onboarding and
 * permissions change. The first test builds a new home for each starting combination; the second
 * keeps one home alive and changes the fakes beneath it, so the page has to be swapped in place.
 */
#include "panel/pages/home/PanelHomeContent.h"
#include "panel/FakePanelContext.h"
#include "panel/pages/home/PanelDashboardContent.h"
#include "panel/pages/setup/PanelSetupContent.h"

#include <gtest/gtest.h>

namespace kolvi::test {
namespace {

bool showsDashboard(const PanelHomeContent& home)
{
    return qobject_cast<PanelDashboardContent*>(home.content()) != nullptr;
}

TEST(PanelHomeContent, OnlyACompletedOnboardingWithEveryPermissionLeadsToTheDashboard)
{
    struct Case {
        bool onboarded;
        bool allGranted;
        bool dashboard;
    };
    // One permission varies while the other three stay granted, so a single missing one is enough
    // to keep the dashboard away.
    for (const Case c :
         {Case{false, false, false}, Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(std::string(c.onboarded ? "onboarded" : "new") + (c.allGranted ? ", all granted" : ", missing"));
        FakePanelContext fakes;
        fakes.settings.setValue(Settings::hasCompletedOnboarding, c.onboarded);
        fakes.home.setPermissions(true, c.allGranted, true, true);
        PanelHomeContent home(fakes.context());
        EXPECT_EQ(showsDashboard(home), c.dashboard);
        EXPECT_EQ(qobject_cast<PanelSetupContent*>(home.content()) != nullptr, !c.dashboard);
    }
}

TEST(PanelHomeContent, TheChoiceFollowsThePermissionsAndTheOnboarding)
{
    FakePanelContext fakes;
    fakes.home.setPermissions(true, true, true, false);
    PanelHomeContent home(fakes.context());
    ASSERT_FALSE(showsDashboard(home));

    fakes.home.setPermissions(true, true, true, true);
    EXPECT_FALSE(showsDashboard(home)) << "all granted, but onboarding still to do";
    // Taken just before onboarding completes, so the swap itself must ask for exactly one resize.
    const int resizes = fakes.resizes;
    fakes.settings.setValue(Settings::hasCompletedOnboarding, true);
    EXPECT_TRUE(showsDashboard(home));
    EXPECT_EQ(fakes.resizes, resizes + 1);

    fakes.home.setPermissions(true, false, true, true);
    ASSERT_FALSE(showsDashboard(home)) << "a revoked permission brings the setup page back";
    // The cast relies on the assertion above: with the dashboard ruled out, the content is the
    // setup page.
    EXPECT_EQ(static_cast<PanelSetupContent*>(home.content())->message(), PanelSetupContent::Message::revoked);
    fakes.home.setPermissions(true, true, true, true);
    EXPECT_TRUE(showsDashboard(home));
}

} // namespace
} // namespace kolvi::test
