/*
 * Checks how the router swaps the panel's pages: what it builds for each id, when it builds anew,
 * when it asks for a re-fit and what becomes of a page that is left. The fixture shows a router
 * built on fakes and records its fit requests from the start. A page that is left dies only when
 * its deferred deletion is delivered, so the tests watch it through a QPointer and choose that
 * moment themselves. The last test leaves pages in the middle of their work and ends the work
 * afterwards.
 */
#include "panel/PanelRouter.h"
#include "FakePanelContext.h"
#include "panel/PanelPage.h"
#include "panel/PanelPages.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/pages/agents/PanelAgentsContent.h"
#include "panel/pages/agenttask/PanelAgentTaskContent.h"
#include "panel/pages/capabilities/PanelCapabilitiesContent.h"
#include "panel/pages/connections/PanelConnectionsContent.h"
#include "panel/pages/home/PanelHomeContent.h"
#include "panel/pages/meetings/PanelMeetingsContent.h"
#include "panel/pages/memory/PanelMemoryContent.h"
#include "panel/pages/settings/PanelSettingsContent.h"
#include "panel/pages/skills/PanelSkillsContent.h"
#include "ui/PlainButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace kolvi;

namespace {

// Stands in for the turn of the event loop that would delete the pages, and delivers nothing but
// deferred deletions.
void deleteLeftPages()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A mark on a built page, to tell it from one built anew.
void mark(PanelPage* page)
{
    // A dynamic property dies with its object, so a page built anew has none. Comparing addresses
    // would not do, as a new page may be allocated where the old one was.
    page->setProperty("marked", true);
}

// An unset property gives an invalid QVariant, which reads as false.
bool isMarked(const PanelPage* page)
{
    return page->property("marked").toBool();
}

class PanelRouterTest : public ::testing::Test {
protected:
    // Without a shown router no page inside it could be visible, and the first test checks
    // isVisible.
    PanelRouterTest() { router.show(); }

    // The router is built from the fakes and the spy watches the router, so the order of these
    // three must stay.
    test::FakePanelContext fakes;
    PanelRouter router{fakes.context()};
    QSignalSpy fits{&router, &PanelRouter::fitRequested};
};

TEST_F(PanelRouterTest, EveryPageIsBuiltFromTheContextAlone)
{
    // The pairs are written out by hand, so a new page id is covered only once it is added here.
    const std::pair<PanelPageId, const QMetaObject*> pages[] = {
        {PanelPageId::home, &PanelHomeContent::staticMetaObject},
        {PanelPageId::memory, &PanelMemoryContent::staticMetaObject},
        {PanelPageId::connections, &PanelConnectionsContent::staticMetaObject},
        {PanelPageId::settings, &PanelSettingsContent::staticMetaObject},
        {PanelPageId::agents, &PanelAgentsContent::staticMetaObject},
        {PanelPageId::skills, &PanelSkillsContent::staticMetaObject},
        {PanelPageId::agentTask, &PanelAgentTaskContent::staticMetaObject},
        {PanelPageId::capabilities, &PanelCapabilitiesContent::staticMetaObject},
        {PanelPageId::meetings, &PanelMeetingsContent::staticMetaObject},
    };
    for (const auto& [id, kind] : pages) {
        SCOPED_TRACE(PanelPages::title(id).toStdString());
        router.showPage(id);
        EXPECT_EQ(router.currentPage(), id);
        ASSERT_NE(router.page(), nullptr);
        // metaObject is virtual, so this compares the class actually built; a page of a derived or
        // a base class would fail.
        EXPECT_STREQ(router.page()->metaObject()->className(), kind->className());
        EXPECT_TRUE(router.page()->isVisible());
    }
    // Counted without flushing deletions first, so a page has to leave the router's children at
    // once and not only when it is deleted.
    EXPECT_EQ(router.findChildren<PanelPage*>().size(), 1) << "the pages left are no longer in the column";
}

TEST_F(PanelRouterTest, APageIsBuiltAnewEachTimeItIsShownButNotWhenItIsOnShowAlready)
{
    router.showPage(PanelPageId::home);
    QPointer<PanelPage> first = router.page();
    mark(first);
    // Each page newly put on show asks for one fit: 1 for home, still 1 when home is shown again,
    // 2 for memory and 3 for home built anew.
    EXPECT_EQ(fits.size(), 1);

    router.showPage(PanelPageId::home);
    EXPECT_EQ(router.page(), first);
    EXPECT_EQ(fits.size(), 1) << "the page on show again asks for no re-fit";

    router.showPage(PanelPageId::memory);
    EXPECT_EQ(fits.size(), 2);
    // Until this runs the page that was left still exists, so the QPointer could not be null yet.
    deleteLeftPages();
    EXPECT_TRUE(first.isNull());

    router.showPage(PanelPageId::home);
    ASSERT_NE(router.page(), nullptr);
    EXPECT_FALSE(isMarked(router.page()));
    EXPECT_EQ(fits.size(), 3);

    // Behind a gate the page goes; the same page comes back built anew.
    mark(router.page());
    router.dropPage();
    EXPECT_EQ(router.page(), nullptr);
    // The id outlives the page. Showing the same id again must still build a page, so "already on
    // show" cannot be decided by the id alone.
    EXPECT_EQ(router.currentPage(), PanelPageId::home);
    router.showPage(PanelPageId::home);
    ASSERT_NE(router.page(), nullptr);
    EXPECT_FALSE(isMarked(router.page()));
}

TEST_F(PanelRouterTest, PagesReachThePanelThroughTheRouter)
{
    router.showPage(PanelPageId::settings);
    const auto* header = router.page()->findChild<PanelPageHeader*>();
    ASSERT_NE(header, nullptr);
    PlainButton* back = header->backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->accessibleName(), QStringLiteral("Back to Home"));
    // The click is still being delivered by this button when its page is left. The page's deletion
    // has to wait until the handler has returned, and the QPointer then shows that it does come.
    QPointer<PlainButton> leaving(back);
    back->click(); // the page that sends the click is the one left
    EXPECT_EQ(router.currentPage(), PanelPageId::home);
    EXPECT_NE(qobject_cast<PanelHomeContent*>(router.page()), nullptr);
    deleteLeftPages();
    EXPECT_TRUE(leaving.isNull());
    EXPECT_TRUE(fakes.shownPages.isEmpty()) << "the builder's own calls are replaced by the router's";

    router.showPage(PanelPageId::agentTask);
    // Showing the page asked for a fit of its own; clearing the spy makes the 1 below belong to
    // the new step alone.
    fits.clear();
    fakes.agent.appendAgentStep({QUuid::createUuid(), QStringLiteral("bash"), QStringLiteral("Running ls"),
                                 AgentStepStatus::running, std::nullopt});
    EXPECT_EQ(fits.size(), 1) << "a new step makes the panel fit the page again";
}

TEST_F(PanelRouterTest, APageLeftWhileItsWorkRunsIsGoneAndTheWorksEndNeverReachesIt)
{
    struct Case {
        const char* name;
        PanelPageId page;
        // Starts the page's work; it is still under way when the page is left.
        std::function<void(PanelPage*)> begin;
        // Ends that work, after the page is gone.
        std::function<void()> end;
    };
    // The lambdas below capture by reference, so the skill is declared ahead of them and lives
    // until the loop is done.
    CatalogSkill skill;
    skill.id = QStringLiteral("1");
    skill.name = QStringLiteral("Tidy");
    skill.category = QStringLiteral("Writing");
    // The first case starts a library request and answers it only once the page is gone. The
    // second publishes "google" as connecting with no service connected, and later as connected.
    const Case cases[] = {
        {"the library loading on the skills page", PanelPageId::skills,
         [&](PanelPage* page) {
             qobject_cast<PanelSkillsContent*>(page)->showLibrary();
             EXPECT_EQ(fakes.skillLibrary.requests.size(), 1);
         },
         [&] { fakes.skillLibrary.answerLast(Result<QList<CatalogSkill>>::success({skill})); }},
        {"a service connecting on the connections page, its spinner on the clock", PanelPageId::connections,
         [&](PanelPage*) { fakes.integrations.publish({}, QStringLiteral("google")); },
         [&] { fakes.integrations.publish({QStringLiteral("google")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        router.showPage(c.page);
        QPointer<PanelPage> page = router.page();
        ASSERT_NE(page, nullptr);
        c.begin(page);
        // The clock moves three times: here, so that anything the page runs on it gets going;
        // after the page is gone, to reach a tick left behind; and after the work has ended, for
        // whatever that end set off.
        fakes.clock.advance(std::chrono::seconds(1));

        router.showPage(PanelPageId::home);
        deleteLeftPages();
        EXPECT_TRUE(page.isNull());
        // What the gone page would have drawn or written: the sanitizers catch any touch of it.
        fakes.clock.advance(std::chrono::seconds(1));
        c.end();
        fakes.clock.advance(std::chrono::seconds(1));
        // The late result must not bring the old page back either.
        EXPECT_EQ(router.currentPage(), PanelPageId::home);
    }
}

} // namespace
