/*
 * Drives the library window's review mode through a live view, its state and a loopback server
 * whose routes the tests set. The fixture's review() serves an empty library with a pending queue,
 * loads both and clicks the switch, so that the rows and the detail pane show pending skills.
 * Tests then moderate through the pane's buttons or by awaiting state.moderate(), and check rows,
 * choice, switch and the requests that reached the server. A route has to be set before the action
 * that asks for it; setting the same route again replaces the earlier answer.
 */
#include "panel/kit/PanelSpinner.h"
#include "panel/library/SkillDetailPane.h"
#include "panel/library/SkillListRow.h"
#include "panel/library/SkillsLibraryTestSupport.h"
#include "panel/library/YorbSkillsLibraryView.h"

namespace kolvi::test {
namespace {

class SkillsLibraryReviewTest : public SkillsLibraryTest {
protected:
    // A moderator's window with three skills waiting, in review mode.
    void review(const QList<CatalogSkill>& pending = threeSkills())
    {
        // The library itself is empty, so the rows seen after the switch can only come from the
        // queue. The 200 for the queue is what brings the switch into being.
        serve({}, 200, pending);
        load();
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_NE(view.reviewSwitch(), nullptr);
        view.reviewSwitch()->click();
        ASSERT_TRUE(state.reviewMode());
    }
    void moderation(const QString& id, Response reply) { library.route("POST", "/skills/" + id + "/moderate", reply); }
    SkillDetailPane* pane() const { return view.detailPane(); }
    QStringList rowNames() const
    {
        QStringList names;
        for (const SkillListRow* row : view.rows())
            names.append(row->accessibleName());
        return names;
    }

    // Refers to the state of the base class, which is built before it. It exists before the first
    // load, so what a test loads reaches it as a change of that state.
    YorbSkillsLibraryView view{state, [] {}, folder.clock};
};

TEST_F(SkillsLibraryReviewTest, OnlyAUserWhoseQueueTheServerAnswersSeesTheSwitch)
{
    Response dropped;
    dropped.dropConnection = true;
    // An answer of 401 or 500 and a broken connection all fail to accept the user. No load before
    // these was accepted, so the dropped connection has no earlier queue to keep.
    for (const Response& refusal : {Response::json(401, "[]"), Response::json(500, "[]"), dropped}) {
        library.route("GET", "/skills", Response::json(200, "[]"));
        library.route("GET", "/skills/pending", refusal);
        load();
        EXPECT_EQ(view.reviewSwitch(), nullptr);
        EXPECT_FALSE(state.reviewMode());
    }
}

TEST_F(SkillsLibraryReviewTest, TheSwitchCountsTheQueueWhileBrowsingAndShowsIt)
{
    // One skill to browse against three to review: the row names tell which list is on show.
    serve(threeSkills().mid(0, 1), 200, threeSkills());
    load();
    ASSERT_NE(view.reviewSwitch(), nullptr);
    EXPECT_EQ(textsIn(view.reviewSwitch()), (QStringList{"Review queue", "3"}));
    // Gives the switch a choice to clear.
    state.select(QStringLiteral("s-1"));

    view.reviewSwitch()->click();
    EXPECT_EQ(textsIn(view.reviewSwitch()), QStringList{"Browse"});
    EXPECT_FALSE(state.selectedID()) << "switching clears the choice";
    EXPECT_TRUE(textsIn(&view).contains(QStringLiteral("PENDING REVIEW")));
    EXPECT_EQ(rowNames(), (QStringList{"Resume Roaster", "Code Review", "Design Crit"}));
    ASSERT_NE(pane(), nullptr);
    EXPECT_NE(pane()->approveButton(), nullptr);
    EXPECT_EQ(pane()->installButton(), nullptr);
    // With no choice the pane falls back to the first pending skill, s-1, which names no author.
    // Grace belongs to s-2, so her line may appear only after the second row is clicked.
    EXPECT_FALSE(textsIn(pane()).contains(QStringLiteral("Submitted by Grace")));
    view.rows()[1]->click();
    EXPECT_TRUE(textsIn(pane()).contains(QStringLiteral("Submitted by Grace")));

    view.reviewSwitch()->click();
    EXPECT_EQ(rowNames(), QStringList{"Resume Roaster"});
}

TEST_F(SkillsLibraryReviewTest, ApprovingReloadsTheLibraryOnceAndRejectingDoesNot)
{
    review();
    moderation(QStringLiteral("s-1"), Response::json(200, "{}"));
    moderation(QStringLiteral("s-2"), Response::json(204, ""));
    library.clearRequests();
    // review() served an empty library, so finding Resume Roaster in the items afterwards proves
    // that the approval fetched the list again.
    library.route("GET", "/skills", Response::json(200, skillsBody(threeSkills().mid(0, 1))));

    view.rows()[0]->click();
    QCoro::waitFor(state.moderate(threeSkills()[0], true));
    EXPECT_EQ(library.requestsTo(QStringLiteral("/skills")).size(), 1);
    EXPECT_EQ(namesOf(state.items()), QStringList{"Resume Roaster"});
    EXPECT_EQ(rowNames(), (QStringList{"Code Review", "Design Crit"}));
    EXPECT_EQ(state.selectedID(), QStringLiteral("s-2")) << "the choice moves to the first skill left";

    QCoro::waitFor(state.moderate(threeSkills()[1], false));
    // Still the one request that the approval made: a rejection adds nothing to the library, so it
    // must not fetch the list.
    EXPECT_EQ(library.requestsTo(QStringLiteral("/skills")).size(), 1);
    EXPECT_EQ(rowNames(), QStringList{"Design Crit"});
    EXPECT_TRUE(textsIn(view.reviewSwitch()).contains(QStringLiteral("Browse")));
}

TEST_F(SkillsLibraryReviewTest, ApprovingTheLastSkillLeavesNothingToReview)
{
    review(threeSkills().mid(0, 1));
    moderation(QStringLiteral("s-1"), Response::json(200, "{}"));
    view.rows()[0]->click();
    pane()->approveButton()->click();
    // The click only starts the moderation. moderatingID() empties when it ends, whether it worked
    // or failed, so the wait suits both outcomes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.moderatingID(); }));
    EXPECT_FALSE(state.selectedID());
    EXPECT_EQ(pane(), nullptr);
    EXPECT_TRUE(textsIn(&view).contains(QStringLiteral("Nothing to review.")));
    EXPECT_TRUE(textsIn(&view).contains(QStringLiteral("Select a skill to see what it does.")));
    view.reviewSwitch()->click();
    EXPECT_EQ(textsIn(view.reviewSwitch()), QStringList{"Review queue"}) << "no badge for an empty queue";
}

TEST_F(SkillsLibraryReviewTest, OneModerationRunsAtATime)
{
    review();
    Response slow = Response::json(200, "{}");
    // Keeps s-1 under way long enough to look at its disabled buttons and to try s-2 meanwhile.
    slow.delayMs = 200;
    moderation(QStringLiteral("s-1"), slow);
    moderation(QStringLiteral("s-2"), Response::json(200, "{}"));

    // No row was clicked: the pane shows the first pending skill, so this approves s-1.
    pane()->approveButton()->click();
    EXPECT_EQ(state.moderatingID(), QStringLiteral("s-1"));
    EXPECT_FALSE(pane()->approveButton()->isEnabled());
    EXPECT_FALSE(pane()->rejectButton()->isEnabled());
    EXPECT_NE(pane()->findChild<PanelSpinner*>(), nullptr);

    view.rows()[1]->click();
    ASSERT_TRUE(pane()->rejectButton()->isEnabled()) << "another skill's buttons look ready";
    // Both clicks fall while s-1 is still running. The s-2 route would answer 200 and its row
    // would go, so the missing request and the remaining row show that the clicks were ignored,
    // not put off.
    pane()->rejectButton()->click();
    pane()->approveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.moderatingID(); }));
    EXPECT_TRUE(library.requestsTo(QStringLiteral("/skills/s-2/moderate")).isEmpty());
    EXPECT_EQ(rowNames(), (QStringList{"Code Review", "Design Crit"}));
}

TEST_F(SkillsLibraryReviewTest, AFailedModerationKeepsTheSkillQueuedAndReady)
{
    review();
    moderation(QStringLiteral("s-2"), Response::json(500, "{}"));
    view.rows()[1]->click();
    pane()->rejectButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.moderatingID(); }));
    EXPECT_EQ(rowNames(), (QStringList{"Resume Roaster", "Code Review", "Design Crit"}));
    EXPECT_EQ(state.selectedID(), QStringLiteral("s-2"));
    EXPECT_TRUE(pane()->approveButton()->isEnabled());
    EXPECT_TRUE(pane()->rejectButton()->isEnabled());
    EXPECT_EQ(pane()->findChild<PanelSpinner*>(), nullptr);
}

} // namespace
} // namespace kolvi::test
