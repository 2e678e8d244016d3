#include "ProxyToolsTestSupport.h"

#include <QJsonArray>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

using test::ProxyToolsTest;
using Response = test::LoopbackHttpServer::Response;

QString repeated(const QString& piece, int times)
{
    return piece.repeated(times);
}

QJsonObject searchResult(int n, const QString& content, bool withUrl = true)
{
    QJsonObject result{{"title", QStringLiteral("Result %1").arg(n)}, {"content", content}};
    if (withUrl)
        result.insert("url", QStringLiteral("https://example.org/%1").arg(n));
    return result;
}

TEST_F(ProxyToolsTest, WebSearchPostsTheTrimmedQueryAndDigestsTheAnswer)
{
    QJsonArray results;
    results << searchResult(1, repeated("a", 1000)) << searchResult(2, "short", false);
    for (int n = 3; n <= 7; ++n)
        results << searchResult(n, "more");
    server.route("POST", "/search",
                 Response::json(
                     200, QJsonDocument(QJsonObject{{"answer", "  Mild and dry.\n"}, {"results", results}}).toJson()));

    const AgentToolExecutionResult result = call("web_search", {{"query", "  weather in Oslo\n"}});

    EXPECT_EQ(result,
              AgentToolExecutionResult::text("call-1",
                                             "Summary: Mild and dry.\n"
                                             "• Result 1 (https://example.org/1)\n  "
                                                 + repeated("a", 300)
                                                 + "\n"
                                                   "• Result 2 ()\n  short\n"
                                                   "• Result 3 (https://example.org/3)\n  more\n"
                                                   "• Result 4 (https://example.org/4)\n  more",
                                             false));
    const auto requests = server.requestsTo("/search");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer session-token");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, R"({"query":"weather in Oslo"})");
}

TEST_F(ProxyToolsTest, SearchAnswersAreRenderedWhateverTheirShape)
{
    struct Case {
        const char* name;
        QByteArray body;
        QString text;
    };
    const QString family = QStringLiteral("👨‍👩‍👧");
    const Case cases[] = {
        {"empty object", "{}", "No results found."},
        {"array", "[]", "No results."},
        {"not JSON", "<html>", "No results."},
        {"empty body", "", "No results."},
        {"blank answer", R"({"answer": " \n "})", "No results found."},
        {"results not an array", R"({"results": {"title": "x"}})", "No results found."},
        {"results not all objects", R"({"results": [{"title": "x"}, 3]})", "No results found."},
        {"members of other types", R"({"answer": 4, "results": [{"title": 1, "content": null}]})", "•  ()\n  "},
        {"content cut in characters",
         QJsonDocument(
             QJsonObject{{"results", QJsonArray{QJsonObject{{"title", "t"}, {"content", repeated(family, 301)}}}}})
             .toJson(),
         "• t ()\n  " + repeated(family, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProxyWebMusicTools::formatSearchResults(c.body), c.text);
    }
}

TEST_F(ProxyToolsTest, WebSearchStatusesAndFailures)
{
    Response dropped = Response::text(200, {});
    dropped.dropConnection = true;
    struct Case {
        const char* name;
        Response response;
        QString text;
        bool isError;
    };
    const Case cases[] = {
        {"204 is a success", Response::text(204, {}), "No results.", false},
        {"201 with results", Response::json(201, R"({"answer": "yes"})"), "Summary: yes", false},
        {"401", Response::json(401, R"({"error": "expired"})"), "Web search failed (HTTP 401).", true},
        {"404", Response::text(404, "no route"), "Web search failed (HTTP 404).", true},
        {"500", Response::text(500, "boom"), "Web search failed (HTTP 500).", true},
        {"no reply", dropped,
         "Web search error: " + server.baseUrl().authority() + " closed the connection without answering.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", "/search", c.response);
        EXPECT_EQ(call("web_search", {{"query", "q"}}), AgentToolExecutionResult::text("call-1", c.text, c.isError));
    }
}

TEST_F(ProxyToolsTest, WebSearchGivesUpAfterEightSeconds)
{
    Response slow = Response::json(200, R"({"answer": "late"})");
    slow.delayMs = 60'000;
    server.route("POST", "/search", slow);
    const auto result = start("web_search", {{"query", "q"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsTo("/search").isEmpty(); }, 10'000));
    clock.advance(7999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result->has_value());
    clock.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 10'000));
    EXPECT_EQ(**result,
              AgentToolExecutionResult::text("call-1", "Web search error: The service didn't answer in time.", true));
}

TEST_F(ProxyToolsTest, QueriesThatAreMissingSendNothing)
{
    for (const QJsonObject& input : {QJsonObject{}, QJsonObject{{"query", " \n\t "}}, QJsonObject{{"query", 42}}}) {
        EXPECT_EQ(call("web_search", input),
                  AgentToolExecutionResult::text("call-1", "No search query provided.", true));
        EXPECT_EQ(call("spotify_play", input),
                  AgentToolExecutionResult::text("call-1", "Missing 'query' parameter.", true));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ProxyToolsTest, WithoutATokenRequestsGoOutWithoutAuthorization)
{
    executor->setAuthorizationToken(std::nullopt);
    server.route("POST", "/search", Response::json(200, "{}"));
    server.route("POST", "/integrations/github/list_issues", Response::json(401, R"({"error":"sign in"})"));
    EXPECT_EQ(call("web_search", {{"query", "q"}}).textContent, "No results found.");
    EXPECT_EQ(
        call("github_list_issues"),
        AgentToolExecutionResult::text("call-1", R"(Calendar request failed (HTTP 401): {"error":"sign in"})", true));
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.headers.contains("authorization")) << request.path.toStdString();
        EXPECT_EQ(request.header("Content-Type"), "application/json");
    }
}

TEST_F(ProxyToolsTest, WithoutAUsableProxyAddressNothingIsSent)
{
    for (const std::optional<QString>& base : {std::optional<QString>(), std::optional<QString>("not a web address")}) {
        makeExecutor(base);
        EXPECT_EQ(call("web_search", {{"query", "q"}}),
                  AgentToolExecutionResult::text("call-1", "Search endpoint unavailable.", true));
        EXPECT_EQ(call("github_list_pull_requests"), AgentToolExecutionResult::text("call-1", "Bad worker URL.", true));
        EXPECT_EQ(call("spotify_play", {{"query", "q"}}).textContent,
                  "Spotify search failed: bad worker URL. As a fallback you can drive the Spotify app via keyboard — "
                  "focus its search, type the query, and press Return.");
    }
}

TEST_F(ProxyToolsTest, TheTokenGoesOnlyToHttpsOrThisComputer)
{
    makeExecutor(QStringLiteral("http://proxy.example"));
    const AgentToolExecutionResult result = call("github_list_issues");
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.textContent,
              "Calendar request error: Credentials are sent only over https (or http to this computer), not to "
              "http://proxy.example/integrations/github/list_issues");
}

TEST_F(ProxyToolsTest, MusicSearchFailuresAreReportedWithTheFallback)
{
    const QString fallback = ". As a fallback you can drive the Spotify app via keyboard — focus its search, type the "
                             "query, and press Return.";
    struct Case {
        const char* name;
        Response response;
        QString why;
    };
    const Case cases[] = {
        {"no track", Response::json(200, R"({"name": "x"})"), "no matching track found"},
        {"empty uri", Response::json(200, R"({"uri": ""})"), "no matching track found"},
        {"204", Response::text(204, {}), "no matching track found"},
        {"not an object", Response::json(200, R"(["spotify:track:4uLU6hMCjMI75M1A2tKUQC"])"),
         "no matching track found"},
        {"404 with a text", Response::text(404, "nothing like that"), "nothing like that"},
        {"500 without a text", Response::text(500, {}), "HTTP 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", "/spotify/search", c.response);
        EXPECT_EQ(call("spotify_play", {{"query", " so what "}}),
                  AgentToolExecutionResult::text("call-1", "Spotify search failed: " + c.why + fallback, true));
    }
    const auto requests = server.requestsTo("/spotify/search");
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests[0].body, R"({"query":"so what"})");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer session-token");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(toast());
}

TEST_F(ProxyToolsTest, IntegrationToolsPostTheMembersTheyKnow)
{
    struct Case {
        const char* name;
        QString tool;
        QJsonObject input;
        QString route;
        QJsonObject body;
    };
    const Case cases[] = {
        {"list events, nothing given",
         "google_calendar_list_events",
         {},
         "/integrations/google/calendar/list_events",
         {}},
        {"list events, all given",
         "google_calendar_list_events",
         {{"timeMin", "2026-12-14T00:00:00Z"},
          {"timeMax", "2026-12-21T00:00:00Z"},
          {"maxResults", 10},
          {"query", "dentist"},
          {"calendarId", "other"}},
         "/integrations/google/calendar/list_events",
         {{"timeMin", "2026-12-14T00:00:00Z"},
          {"timeMax", "2026-12-21T00:00:00Z"},
          {"maxResults", 10},
          {"query", "dentist"}}},
        {"maxResults out of range",
         "google_calendar_list_events",
         {{"maxResults", 500}},
         "/integrations/google/calendar/list_events",
         {}},
        {"maxResults zero",
         "google_calendar_list_events",
         {{"maxResults", 0}},
         "/integrations/google/calendar/list_events",
         {}},
        {"maxResults a fraction",
         "google_calendar_list_events",
         {{"maxResults", 2.5}},
         "/integrations/google/calendar/list_events",
         {}},
        {"maxResults a text",
         "google_calendar_list_events",
         {{"maxResults", "10"}, {"timeMin", 5}},
         "/integrations/google/calendar/list_events",
         {}},
        {"maxResults at the ends",
         "google_calendar_list_events",
         {{"maxResults", 50.0}},
         "/integrations/google/calendar/list_events",
         {{"maxResults", 50}}},
        {"create event",
         "google_calendar_create_event",
         {{"summary", ""},
          {"startDateTime", "2026-12-15T10:00:00+01:00"},
          {"endDateTime", "2026-12-15T11:00:00+01:00"},
          {"description", " notes "},
          {"location", ""},
          {"timeZone", "Europe/Oslo"},
          {"attendees", "x"}},
         "/integrations/google/calendar/create_event",
         {{"summary", ""},
          {"startDateTime", "2026-12-15T10:00:00+01:00"},
          {"endDateTime", "2026-12-15T11:00:00+01:00"},
          {"description", " notes "},
          {"location", ""},
          {"timeZone", "Europe/Oslo"}}},
        {"delete event",
         "google_calendar_delete_event",
         {{"eventId", "  abc123 \n"}},
         "/integrations/google/calendar/delete_event",
         {{"eventId", "abc123"}}},
        {"list issues",
         "github_list_issues",
         {{"repo", "x"}, {"state", "closed"}},
         "/integrations/github/list_issues",
         {}},
        {"list pull requests",
         "github_list_pull_requests",
         {{"owner", "x"}},
         "/integrations/github/list_pull_requests",
         {}},
        {"create issue",
         "github_create_issue",
         {{"owner", " octo "},
          {"repo", "\trepo"},
          {"title", " Crash on start "},
          {"body", "  steps\n"},
          {"labels", "bug"}},
         "/integrations/github/create_issue",
         {{"owner", "octo"}, {"repo", "repo"}, {"title", "Crash on start"}, {"body", "  steps\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.route("POST", c.route, Response::json(200, R"({"ok":true})"));
        EXPECT_EQ(call(c.tool, c.input), AgentToolExecutionResult::text("call-1", R"({"ok":true})", false));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, c.route);
        EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer session-token");
        EXPECT_EQ(json(requests[0].body), c.body);
    }
}

TEST_F(ProxyToolsTest, IntegrationStatusesAndFailures)
{
    const QString route = "/integrations/google/calendar/list_events";
    Response dropped = Response::text(200, {});
    dropped.dropConnection = true;
    struct Case {
        const char* name;
        Response response;
        QString text;
        bool isError;
    };
    const Case cases[] = {
        {"200", Response::json(200, R"({"events":[]})"), R"({"events":[]})", false},
        {"200 empty", Response::text(200, {}), "", false},
        {"201", Response::json(201, R"({"id":"e1"})"), R"({"id":"e1"})", false},
        {"204", Response::text(204, {}), "", false},
        {"409 drops its body", Response::json(409, R"({"error":"not_connected"})"),
         ProxyCalendarCodeHostingTools::notConnectedText, true},
        {"401", Response::json(401, R"({"error":"expired"})"),
         R"(Calendar request failed (HTTP 401): {"error":"expired"})", true},
        {"404", Response::text(404, "Not found"), "Calendar request failed (HTTP 404): Not found", true},
        {"500", Response::text(500, {}), "Calendar request failed (HTTP 500): ", true},
        {"no reply", dropped,
         "Calendar request error: " + server.baseUrl().authority() + " closed the connection without answering.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", route, c.response);
        EXPECT_EQ(call("google_calendar_list_events"), AgentToolExecutionResult::text("call-1", c.text, c.isError));
    }
    EXPECT_EQ(ProxyCalendarCodeHostingTools::notConnectedText,
              "That integration isn't connected yet. Tell the user to open Kolvi, tap \"Connect apps\", and connect it "
              "— then they can ask again.");
}

TEST_F(ProxyToolsTest, IntegrationRequestsGiveUpAfterSixtySeconds)
{
    Response slow = Response::json(200, "{}");
    slow.delayMs = 120'000;
    server.route("POST", "/integrations/github/create_issue", slow);
    const auto result = start("github_create_issue", {{"owner", "o"}, {"repo", "r"}, {"title", "t"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 10'000));
    clock.advance(59'999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result->has_value());
    clock.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 10'000));
    EXPECT_EQ(
        **result,
        AgentToolExecutionResult::text("call-1", "Calendar request error: The service didn't answer in time.", true));
    EXPECT_FALSE(toast());
}

TEST_F(ProxyToolsTest, WritesWithMissingFieldsSendNothing)
{
    const QString createEvent =
        "Missing required fields: summary, startDateTime, endDateTime (ISO 8601 with timezone offset).";
    const QString deleteEvent = "Missing required field: eventId (get it from google_calendar_list_events).";
    const QString createIssue = "Missing required fields: owner, repo, title.";
    struct Case {
        QString tool;
        QJsonObject input;
        QString text;
    };
    const Case cases[] = {
        {"google_calendar_create_event", {{"startDateTime", "a"}, {"endDateTime", "b"}}, createEvent},
        {"google_calendar_create_event", {{"summary", "s"}, {"startDateTime", 1}, {"endDateTime", "b"}}, createEvent},
        {"google_calendar_delete_event", {{"eventId", "   "}}, deleteEvent},
        {"google_calendar_delete_event", {}, deleteEvent},
        {"github_create_issue", {{"owner", "  "}, {"repo", "r"}, {"title", "t"}}, createIssue},
        {"github_create_issue", {{"owner", "o"}, {"repo", "r"}}, createIssue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        EXPECT_EQ(call(c.tool, c.input), AgentToolExecutionResult::text("call-1", c.text, true));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(toast());
}

TEST_F(ProxyToolsTest, SuccessfulWritesShowTheirToastAndFailedOnesNone)
{
    server.route("POST", "/integrations/google/calendar/create_event", Response::json(201, R"({"id":"e1"})"));
    call("google_calendar_create_event",
         {{"summary", "Dentist"}, {"startDateTime", "not a date"}, {"endDateTime", "later"}});
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->iconSystemName, "calendar");
    EXPECT_EQ(toast()->title, "Added to your calendar");
    EXPECT_EQ(toast()->subtitle, "Dentist");

    server.route("POST", "/integrations/google/calendar/delete_event", Response::text(204, {}));
    call("google_calendar_delete_event", {{"eventId", "e1"}});
    EXPECT_EQ(toast()->title, "Removed from your calendar");
    EXPECT_EQ(toast()->subtitle, "The event was deleted");

    server.route("POST", "/integrations/github/create_issue", Response::json(200, "{}"));
    call("github_create_issue", {{"owner", " octo "}, {"repo", "repo "}, {"title", " Crash on start"}});
    EXPECT_EQ(toast()->iconSystemName, "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(toast()->title, "Issue created");
    EXPECT_EQ(toast()->subtitle, "Crash on start · octo/repo");

    const QUuid last = toast()->id;
    server.route("POST", "/integrations/github/create_issue", Response::json(409, "{}"));
    EXPECT_TRUE(call("github_create_issue", {{"owner", "o"}, {"repo", "r"}, {"title", "t"}}).isError);
    EXPECT_EQ(toast()->id, last);
}

} // namespace
