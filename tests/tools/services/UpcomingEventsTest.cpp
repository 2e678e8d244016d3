/*
 * Checks how the upcoming events loader turns proxy replies into a load state and a list of
 * events. The table test first loads one event into a new loader and then sends the reply under
 * test, which shows whether old events are kept or dropped. The other test covers the cases in
 * which no request may leave at all.
 */
#include "tools/services/YorbUpcomingEventsLoader.h"

#include "tools/ProxyTestSupport.h"
#include "tools/UpcomingEventBodies.h"

namespace kolvi::test {
namespace {

using Response = LoopbackHttpServer::Response;
const QString listPath = YorbUpcomingEventsLoader::listEventsPath;

class UpcomingEventsTest : public ProxyTest {
protected:
    // True does not mean that the events were loaded: the tests expect it for failed loads too, so
    // the outcome has to be read from state().
    bool fetch(YorbUpcomingEventsLoader& loader) { return run(loader.fetchUpcomingEvents(8)); }
    YorbUpcomingEventsLoader loader{baseURL(), authManager, clock};
};

TEST_F(UpcomingEventsTest, TheLoaderReadsTheProxysAnswer)
{
    Response dropped;
    dropped.dropConnection = true;
    struct Case {
        const char* name;
        Response reply;
        YorbUpcomingLoadState state;
        QStringList summaries; // after a first fetch that loaded one event
    };
    QJsonObject withoutAllDay = eventObject(QStringLiteral("Broken"));
    // One event lacking allDay fails the whole reply, even though the event beside it is complete.
    withoutAllDay.remove(QStringLiteral("allDay"));
    QJsonObject nullId = eventObject(QStringLiteral("No id"));
    // A null id, in contrast, is accepted and the event is still listed.
    nullId.insert(QStringLiteral("id"), QJsonValue::Null);
    const QStringList earlier{QStringLiteral("Earlier")};
    // Only the 409 reply empties the list among the unsuccessful ones; the failed loads keep the
    // earlier event. The 500 reply carries three well-formed events to show that the status
    // decides before the body does, while 201 counts as success just like 200.
    const QList<Case> cases{
        {"nothing coming", Response::json(200, R"({"events":[]})"), YorbUpcomingLoadState::loaded, {}},
        {"three events", Response::json(200, threeEvents), YorbUpcomingLoadState::loaded, {"Review", "Lunch", "Gym"}},
        {"created", Response::json(201, eventsBody({nullId})), YorbUpcomingLoadState::loaded, {"No id"}},
        {"an event without allDay", Response::json(200, eventsBody({eventObject("Fine"), withoutAllDay})),
         YorbUpcomingLoadState::failed, earlier},
        {"no events member", Response::json(200, "{}"), YorbUpcomingLoadState::failed, earlier},
        {"not connected", Response::json(409, R"({"error":"not connected"})"), YorbUpcomingLoadState::notConnected, {}},
        {"server error", Response::json(500, threeEvents), YorbUpcomingLoadState::failed, earlier},
        {"unauthorized", Response::json(401, "{}"), YorbUpcomingLoadState::failed, earlier},
        {"no answer", dropped, YorbUpcomingLoadState::failed, earlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new loader for each case keeps the state left by one reply from hiding what the next
        // one does.
        YorbUpcomingEventsLoader fresh(baseURL(), authManager, clock);
        proxy.route("POST", listPath, Response::json(200, eventsBody({eventObject(earlier.first())})));
        ASSERT_TRUE(fetch(fresh));
        proxy.route("POST", listPath, c.reply);
        ASSERT_TRUE(fetch(fresh));
        EXPECT_EQ(fresh.state(), c.state);
        QStringList summaries;
        for (const YorbUpcomingEvent& e : fresh.events())
            summaries.append(e.summary);
        EXPECT_EQ(summaries, c.summaries);
    }

    // The argument 8 given in fetch() has to come out as maxResults in the request body.
    const LoopbackHttpServer::Request request = proxy.requestsTo(listPath).last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Authorization"), "Bearer access");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{QStringLiteral("maxResults"), 8}}));
}

TEST_F(UpcomingEventsTest, WithoutATokenOrAnAddressTheLoaderFailsWithoutAsking)
{
    signOut();
    ASSERT_TRUE(fetch(loader));
    EXPECT_EQ(loader.state(), YorbUpcomingLoadState::failed);

    // With a session stored again, the address is the only thing left that can make the load fail.
    auth.stored = FakeBackendAuthClient::sessionFor(QStringLiteral("ada@example.com"));
    YorbUpcomingEventsLoader nowhere(QStringLiteral("not an address"), authManager, clock);
    ASSERT_TRUE(fetch(nowhere));
    EXPECT_EQ(nowhere.state(), YorbUpcomingLoadState::failed);
    // This covers both loaders, since nothing in this test has cleared the recorded requests.
    EXPECT_TRUE(proxy.requests().isEmpty());
}

} // namespace
} // namespace kolvi::test
