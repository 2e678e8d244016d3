/*
 * Checks the library state without a view: which skill is chosen, what the filters keep, what a
 * failed or overtaken load leaves behind, and whose review queue it holds. serve() sets the
 * answers for the list and the queue, load() runs one load to its end, and the assertions read
 * items, choice and error from the state. Where timing matters, a test holds the task of
 * state.load() instead, waits until its request has reached the server and only then makes the
 * next move.
 */
#include "panel/library/SkillsLibraryTestSupport.h"

#include <atomic>

namespace kolvi::test {
namespace {

TEST_F(SkillsLibraryTest, ALoadSelectsTheFirstSkillAndKnowsWhichAreInstalled)
{
    // An empty library loads without error and still leaves nothing to select.
    serve({});
    load();
    EXPECT_FALSE(state.selectedID());
    EXPECT_FALSE(state.selectedSkill());

    const QList<CatalogSkill> skills = threeSkills();
    const QDateTime now = folder.clock.now();
    // Switched off: installed all the same.
    store.install({QUuid::createUuid(),
                   skills[1].name,
                   {},
                   {},
                   {},
                   skills[1].category,
                   skills[1].icon,
                   false,
                   now,
                   now,
                   std::nullopt,
                   skills[1].id,
                   std::nullopt});
    serve(skills);
    load();
    EXPECT_EQ(state.selectedID(), QStringLiteral("s-1"));
    EXPECT_EQ(state.selectedSkill(), skills[0]);
    EXPECT_FALSE(state.isInstalled(skills[0]));
    EXPECT_TRUE(state.isInstalled(skills[1]));

    // A chosen skill stays chosen through the next load, even one that lacks it.
    state.select(QStringLiteral("s-3"));
    serve(skills.mid(0, 2));
    load();
    // The two getters part here: selectedID() still holds s-3, while selectedSkill() finds no s-3
    // among the two items and falls back to the first.
    EXPECT_EQ(state.selectedID(), QStringLiteral("s-3"));
    EXPECT_EQ(state.selectedSkill(), skills[0]);
}

TEST_F(SkillsLibraryTest, CategoryAndNameFilterTheListWithoutChangingTheChoice)
{
    serve(threeSkills());
    load();
    struct Case {
        const char* category;
        const char* search;
        QStringList names;
    };
    // The search is a substring match on the name that ignores case but not spaces: " review" is
    // found inside "Code Review", while "review " is not, because the name ends there. Category
    // and search must both hold, so Writing with "code" keeps nothing.
    const QList<Case> cases{
        {"All", "", {"Resume Roaster", "Code Review", "Design Crit"}},
        {"Coding", "", {"Code Review"}},
        {"All", "rOAST", {"Resume Roaster"}},
        {"All", "polishes", {}}, // only in a summary
        {"All", " review", {"Code Review"}},
        {"All", "review ", {}}, // searched as typed
        {"Writing", "code", {}},
        {"Video", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " / " + c.search);
        state.setCategory(QString::fromUtf8(c.category));
        state.setSearchText(QString::fromUtf8(c.search));
        EXPECT_EQ(namesOf(state.filteredItems()), c.names);
    }

    state.setSearchText(QString());
    state.select(QStringLiteral("s-2"));
    state.setCategory(QStringLiteral("Design"));
    EXPECT_EQ(state.selectedSkill()->name, QStringLiteral("Design Crit"));
    state.setCategory(QStringLiteral("All"));
    EXPECT_EQ(state.selectedSkill()->name, QStringLiteral("Code Review"));
}

TEST_F(SkillsLibraryTest, AFailedLoadKeepsTheLastListForLater)
{
    serve(threeSkills());
    load();
    library.route("GET", "/skills", Response::json(500, "[]"));
    load();
    EXPECT_EQ(state.errorText(), SkillsLibraryState::loadFailedText);
    EXPECT_EQ(state.items().size(), 3);
    EXPECT_FALSE(state.loading());
    EXPECT_FALSE(state.selectedSkill()) << "the detail pane shows no skill beside the error";

    serve(threeSkills().mid(0, 1));
    // A QCoro task runs up to its first suspension before the call returns, so the state at the
    // start of the load can be checked here without turning the event loop.
    QCoro::Task<> retry = state.load();
    EXPECT_FALSE(state.errorText()) << "a new load clears the failure at its start";
    EXPECT_TRUE(state.loading());
    QCoro::waitFor(std::move(retry));
    EXPECT_EQ(namesOf(state.items()), QStringList{"Resume Roaster"});
}

TEST_F(SkillsLibraryTest, OnlyTheNewestLoadIsShown)
{
    const QList<CatalogSkill> skills = threeSkills();
    // Numbers the requests in the order in which they are answered, which decides the reply each
    // load gets.
    std::atomic<int> asked{0};
    // The first answer is slow; the second is quick; the third is slower still, and fails.
    library.route("GET", "/skills", [&](const LoopbackHttpServer::Request&) {
        Response reply;
        switch (asked++) {
        case 0:
            reply = Response::json(200, skillsBody({skills[0]}));
            reply.delayMs = 300;
            break;
        case 1:
            reply = Response::json(200, skillsBody({skills[1]}));
            break;
        default:
            reply = Response::json(500, "[]");
            reply.delayMs = 900;
            break;
        }
        return reply;
    });
    library.route("GET", "/skills/pending", Response::json(403, "[]"));

    QCoro::Task<> first = state.load();
    // The first request has to be at the server before the second load starts; otherwise the
    // second could take case 0 and with it the slow answer.
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills"), 1));
    load();
    EXPECT_EQ(namesOf(state.items()), QStringList{"Code Review"});
    // The slow first answer arrives while the third load waits; a failure keeps the list it finds.
    load();
    // The first answer, due after about 300 ms, would put Resume Roaster in the list if it
    // counted. Awaiting its task makes sure that it has ended before the list and the third load's
    // error are checked.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(namesOf(state.items()), QStringList{"Code Review"});
    EXPECT_EQ(state.errorText(), SkillsLibraryState::loadFailedText);
    EXPECT_FALSE(state.loading());
}

TEST_F(SkillsLibraryTest, TheReviewQueueBelongsToTheAccountTheServerAcceptedIt)
{
    const QList<CatalogSkill> pending = threeSkills();
    serve({}, 200, pending);
    load();
    ASSERT_TRUE(state.isAdmin());
    EXPECT_EQ(state.pendingItems(), pending);
    // Turns review mode on, so that the steps below have a mode to keep or to lose.
    state.toggleReviewMode();

    // Without an answer (no network) a moderator keeps the queue.
    Response dropped;
    dropped.dropConnection = true;
    library.route("GET", "/skills/pending", dropped);
    load();
    EXPECT_TRUE(state.isAdmin());
    EXPECT_TRUE(state.reviewMode());

    // Another account signs in: nothing of the queue stays.
    AuthSession other = FakeBackendAuthClient::sessionFor(QStringLiteral("bob@example.com"));
    other.user.id = QStringLiteral("user-2");
    // The stored session changes along with the event, so both speak of user-2. The checks follow
    // with no wait in between, so the state has to reset itself while the event is being reported.
    auth.stored = other;
    auth.report(AuthChangeEvent::signedIn, other);
    EXPECT_FALSE(state.isAdmin());
    EXPECT_FALSE(state.reviewMode());
    EXPECT_TRUE(state.pendingItems().isEmpty());

    // A refused queue after an accepted one resets it too; a token refresh for the same user does not.
    serve({}, 200, pending);
    load();
    auth.report(AuthChangeEvent::tokenRefreshed, other);
    EXPECT_TRUE(state.isAdmin());
    // A 403 is an answer about this account, unlike the dropped connection above, so it ends the
    // moderator's access where the lost connection did not.
    serve({}, 403);
    load();
    EXPECT_FALSE(state.isAdmin());
    EXPECT_TRUE(state.pendingItems().isEmpty());
}

TEST_F(SkillsLibraryTest, AQueueAskedForByTheLastAccountIsDropped)
{
    Response slow = Response::json(200, skillsBody(threeSkills()));
    slow.delayMs = 200;
    library.route("GET", "/skills", Response::json(200, "[]"));
    library.route("GET", "/skills/pending", slow);
    QCoro::Task<> loading = state.load();
    ASSERT_TRUE(waitForRequests(QStringLiteral("/skills/pending"), 1));
    // The queue request has arrived but its answer is held back for 200 ms, so the account goes
    // while the load is under way. The 200 that follows would make the user a moderator; it has to
    // be dropped because the account that asked is gone.
    signOut();
    QCoro::waitFor(std::move(loading));
    EXPECT_FALSE(state.isAdmin());
    EXPECT_TRUE(state.pendingItems().isEmpty());
}

} // namespace
} // namespace kolvi::test
