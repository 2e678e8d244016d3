/*
 * Drives ClaudeAPI against an HTTP server on this machine that plays the chat endpoint, and checks
 * both the result of a call and the request that reached the server. A test registers a reply with
 * route, runs a call through finish, then reads the result, the text passed to the callback, the
 * recorded request and the recorder's log lines. Registering the same method and path again
 * replaces the earlier reply, so one client can go through several replies in a row. Recorded
 * requests pile up until clearRequests, which matters wherever a count is checked. Time limits
 * follow the FakeClock, so timeouts are reached by advancing it instead of waiting.
 */
#include "LlmTestSupport.h"

#include "llm/ChatRouteSession.h"
#include "llm/ClaudeAPI.h"
#include "platform/AppConfig.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

namespace {

const QString kToken = QStringLiteral("token-123");

// Googletest builds a new fixture for each TEST_F, so routes, recorded requests, clock and log
// start fresh in each test. Clients are locals of the test bodies and are therefore destroyed
// before the server and clock they work with.
class ClaudeAPITest : public ::testing::Test {
protected:
    // Each call builds a separate client, yet all of them share the fixture's server, clock and
    // recorder. Leaving userKey out stands for a user who has stored no key of their own.
    std::unique_ptr<ClaudeAPI> client(const QString& model = QStringLiteral("claude-sonnet-5"),
                                      std::optional<QString> userKey = std::nullopt)
    {
        return std::make_unique<ClaudeAPI>(server.url(QStringLiteral("/chat")).toString(), model,
                                           recordingEnvironment(clock, userKey, recorder));
    }

    // Uses EXPECT because ASSERT macros cannot return from a function that has a return value.
    // With no request on record, value(0) gives a default Request, so the caller's checks fail
    // instead of reading past the end.
    LoopbackHttpServer::Request onlyChatRequest() const
    {
        const auto requests = server.requestsTo(QStringLiteral("/chat"));
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }

    LoopbackHttpServer server;
    FakeClock clock;
    // Held by shared pointer because each environment receives it as well, while the test reads
    // the same object after the call.
    std::shared_ptr<EnvironmentRecorder> recorder = std::make_shared<EnvironmentRecorder>();
};

// Builds one event that adds text to the content block at the given index. Going through
// QJsonDocument escapes the text, and the compact form keeps the JSON on one line, since a raw
// line break would split the data field of the event.
QByteArray textDelta(int index, const char* text)
{
    return sseEvent(QJsonDocument(QJsonObject{{"type", "content_block_delta"},
                                              {"index", index},
                                              {"delta", QJsonObject{{"type", "text_delta"}, {"text", text}}}})
                        .toJson(QJsonDocument::Compact));
}

// Marks the end of a reply. A stream that closes with neither this event nor "[DONE]" is treated
// as cut off.
const QByteArray messageStop = sseEvent(R"({"type":"message_stop"})");

} // namespace

TEST_F(ClaudeAPITest, TextTurnStreamsItsAnswerAsItArrives)
{
    // Each pair holds a delay and the piece sent after it, so the text arrives in steps and not as
    // one block.
    server.route("POST", "/chat",
                 eventStream({{0, sseEvent(R"({"type":"message_start","message":{"id":"m"}})")},
                              {30, textDelta(0, "The chart ")},
                              {30, textDelta(0, "shows ")},
                              {30, textDelta(0, "growth.")},
                              {10, messageStop}}));
    // Time spent before the request leaves (reading the user's key) counts towards the turn.
    auto environment = recordingEnvironment(clock, std::nullopt, recorder);
    // The lambda is a coroutine, and its captured pointer lives in the closure object, not in the
    // coroutine frame. The closure must therefore outlive any call that is still running it.
    environment.userKey = [this]() -> QCoro::Task<std::optional<QString>> {
        clock.advance(std::chrono::milliseconds(1500));
        co_return std::nullopt;
    };
    ClaudeAPI api(server.url("/chat").toString(), "claude-sonnet-5", environment);

    QStringList chunks;
    QList<bool> finishedWhenCalled;
    const auto result =
        finish(api.streamResponse({{QByteArray("\xff\xd8jpeg", 6), "screen 1 (1568x882)"}}, "system", {},
                                  "what is this?", kToken, [&chunks](const QString& text) { chunks.append(text); }));
    ASSERT_TRUE(result && result->isSuccess())
        << (result && result->isFailure() ? result->error().description.toStdString() : "");
    // The callback receives the whole text so far, not the latest piece, so a caller can replace
    // what it shows instead of appending.
    EXPECT_EQ(chunks, (QStringList{"The chart ", "The chart shows ", "The chart shows growth."}));
    EXPECT_EQ(result->value().text, QStringLiteral("The chart shows growth."));
    // Only the userKey hook moves the fake clock, by 1500 ms. The real delays between the pieces
    // add nothing, which makes the expected 1.5 seconds exact.
    EXPECT_DOUBLE_EQ(result->value().elapsedSeconds, 1.5);
    // The six image bytes are far too few to show in a figure with one decimal, hence 0.0MB. The
    // count of images comes from the list passed in.
    EXPECT_EQ(recorder->console, QStringList{QStringLiteral("🌐 Claude streaming request: 0.0MB, 1 image(s)")});

    const auto request = onlyChatRequest();
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer token-123"));
    EXPECT_EQ(jsonBody(request).value("model").toString(), QStringLiteral("claude-sonnet-5"));
}

TEST_F(ClaudeAPITest, AgentTurnCollectsTextToolCallsReasoningAndUsage)
{
    // One full agent reply with four content blocks: 0 is reasoning, 1 is text, 2 and 3 are tool
    // calls. The index in each delta says which block it extends, and a block is complete at its
    // content_block_stop.
    const QByteArray stream =
        sseEvent(
            R"({"type":"message_start","message":{"id":"msg_1","usage":{"input_tokens":1200,"cache_read_input_tokens":1000,"cache_creation_input_tokens":150,"output_tokens":1}}})")
        + sseEvent(
            R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":"","signature":""}})")
        + sseEvent(
            R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"Two files "}})")
        + sseEvent(
            R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"to read."}})")
        + sseEvent(
            R"({"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"EqQBCkYIARgCKkD="}})")
        + sseEvent(R"({"type":"content_block_stop","index":0})")
        + sseEvent(R"({"type":"content_block_start","index":1,"content_block":{"type":"text","text":""}})")
        + textDelta(1, "Looking at ") + textDelta(1, "your files.")
        + sseEvent(R"({"type":"content_block_stop","index":1})")
        + sseEvent(
            R"({"type":"content_block_start","index":2,"content_block":{"type":"tool_use","id":"toolu_A","name":"read_file","input":{}}})")
        + sseEvent(
            R"({"type":"content_block_delta","index":2,"delta":{"type":"input_json_delta","partial_json":"{\"path\": \"/ho"}})")
        + sseEvent(
            R"({"type":"content_block_delta","index":2,"delta":{"type":"input_json_delta","partial_json":"me/a.txt\"}"}})")
        + sseEvent(R"({"type":"content_block_stop","index":2})")
        + sseEvent(
            R"({"type":"content_block_start","index":3,"content_block":{"type":"tool_use","id":"toolu_B","name":"run_shell","input":{}}})")
        + sseEvent(
            R"({"type":"content_block_delta","index":3,"delta":{"type":"input_json_delta","partial_json":"{\"command\":\"ls -la\","}})")
        + sseEvent(
            R"({"type":"content_block_delta","index":3,"delta":{"type":"input_json_delta","partial_json":"\"timeout\":5}"}})")
        + sseEvent(R"({"type":"content_block_stop","index":3})")
        + sseEvent(R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":80}})")
        + messageStop;
    // Pieces that cut through lines and events, as a real connection does.
    server.route("POST", "/chat", eventStream(inPieces(stream, 37, 2)));

    // The content is a plain string here, but the body that is sent must hold it as a list of
    // blocks, because the cache marker checked at the end of this test needs a block to sit on.
    const QJsonArray messages{QJsonObject{{"role", "user"}, {"content", "read my files"}}};
    const QJsonArray tools{QJsonObject{{"name", "read_file"}}, QJsonObject{{"name", "run_shell"}}};
    auto api = client("claude-opus-5");
    QStringList chunks;
    const auto result = finish(api->sendAgentTurn("agent prompt", messages, tools, kToken,
                                                  [&chunks](const QString& text) { chunks.append(text); }));
    ASSERT_TRUE(result && result->isSuccess())
        << (result && result->isFailure() ? result->error().description.toStdString() : "");
    const AgentTurnResult& turn = result->value();
    EXPECT_EQ(turn.text, QStringLiteral("Looking at your files."));
    // Only text blocks reach the callback: the reasoning pieces and the tool input that arrive
    // around them cause no call.
    EXPECT_EQ(chunks, (QStringList{"Looking at ", "Looking at your files."}));
    // Must be an ASSERT, since the lines below index into the list and would read out of range if
    // a call were lost.
    ASSERT_EQ(turn.toolCalls.size(), 2);
    EXPECT_EQ(turn.toolCalls[0].toolUseID, QStringLiteral("toolu_A"));
    EXPECT_EQ(turn.toolCalls[0].toolName, QStringLiteral("read_file"));
    // The input comes in two halves, {"path": "/ho and me/a.txt"}, and neither is valid JSON by
    // itself. They can be parsed only after being joined, which gives /home/a.txt.
    EXPECT_EQ(turn.toolCalls[0].inputJSON, (QJsonObject{{"path", "/home/a.txt"}}));
    // The first half ends after a comma and the second starts with the next key, so this input too
    // parses only when joined. The timeout stays a number.
    EXPECT_EQ(turn.toolCalls[1].inputJSON, (QJsonObject{{"command", "ls -la"}, {"timeout", 5}}));
    // The stop reason arrives in message_delta, after the last block has ended, so it is known
    // only near the end of the stream.
    EXPECT_EQ(turn.stopReason, QStringLiteral("tool_use"));
    // Only the reasoning block is kept for replay, with its two pieces joined and its signature
    // unchanged. The text and the tool calls are reported through their own fields and do not
    // appear here.
    EXPECT_EQ(turn.replayBlocks,
              (QList<QJsonObject>{QJsonObject{
                  {"type", "thinking"}, {"thinking", "Two files to read."}, {"signature", "EqQBCkYIARgCKkD="}}}));
    // The counts are those of message_start: out is 1 there, while the 80 that message_delta
    // reports later does not show in this line.
    EXPECT_EQ(recorder->turnLog, QStringList{"usage claude-opus-5: in=1200 cached=1000 wrote=150 out=1"});
    EXPECT_EQ(recorder->console, QStringList{"🤖 Agent turn request: 0.0MB, 1 messages, 2 tools"});

    const QJsonObject body = jsonBody(onlyChatRequest());
    EXPECT_EQ(body.value("tools").toArray(), tools);
    // Reading content as an array works only because the string was turned into a one-block list.
    // That block is the last of the last message and so carries the marker.
    EXPECT_EQ(body.value("messages")
                  .toArray()
                  .first()
                  .toObject()
                  .value("content")
                  .toArray()
                  .first()
                  .toObject()
                  .value("cache_control"),
              QJsonObject({{"type", "ephemeral"}}));
}

TEST_F(ClaudeAPITest, HeadersCarryTheTokenAndANonEmptyUserKey)
{
    // Optionals keep a missing value apart from an empty one, and the two are handled differently
    // for the token.
    struct Case {
        std::optional<QString> token;
        std::optional<QString> userKey;
        QByteArray authorization;
        QByteArray userKeyHeader;
    };
    // An empty token still produces the header, as "Bearer " with nothing after it, while a
    // missing token produces no header. An empty user key counts as no key, so its header is left
    // out.
    const Case cases[] = {
        {QString(""), std::nullopt, "Bearer ", {}},
        {std::nullopt, QString(""), {}, {}},
        {kToken, QString("sk-own"), "Bearer token-123", "sk-own"},
    };
    server.route("POST", "/chat", LoopbackHttpServer::Response::json(200, R"({"content":[]})"));
    for (const Case& c : cases) {
        // Each round sends one request and onlyChatRequest expects exactly one on record, so the
        // previous round's request has to go first.
        server.clearRequests();
        auto api = client("claude-haiku-4-5-20251001", c.userKey);
        const auto built = finish(api->makeRequest(c.token));
        ASSERT_TRUE(built && built->isSuccess());
        // Presence is checked separately because rawHeader returns an empty array both for an
        // absent header and for an empty one.
        EXPECT_EQ(built->value().hasRawHeader("Authorization"), c.token.has_value());
        EXPECT_EQ(built->value().rawHeader("Authorization"), c.authorization);
        EXPECT_EQ(built->value().rawHeader("X-User-Anthropic-Key"), c.userKeyHeader);
        EXPECT_EQ(built->value().rawHeader("Content-Type"), QByteArray("application/json"));

        // On the wire (where a receiver drops the space that ends "Bearer ").
        ASSERT_TRUE(finish(api->generateAcknowledgment("hi", {}, c.token))->isSuccess());
        const auto request = onlyChatRequest();
        EXPECT_EQ(request.headers.contains("authorization"), c.token.has_value());
        EXPECT_EQ(request.header("authorization"), c.authorization.trimmed());
        EXPECT_EQ(request.headers.contains("x-user-anthropic-key"), !c.userKeyHeader.isEmpty());
    }
}

TEST_F(ClaudeAPITest, FailedStatusesBecomeClientErrors)
{
    // The body holds an inner line break and a trailing one. The expected description keeps the
    // first and drops the second, which shows that only the ends are trimmed.
    LoopbackHttpServer::Response tooMany =
        LoopbackHttpServer::Response::json(429, "{\"error\": \"rate limited\"}\nretry in 20s\n");
    server.route("POST", "/chat", tooMany);
    auto api = client();
    const auto text = finish(api->streamResponse({}, "s", {}, "u", kToken, [](const QString&) {}));
    ASSERT_TRUE(text && text->isFailure());
    EXPECT_EQ(text->error(),
              ClaudeAPIError::client(429, "API Error (429): {\"error\": \"rate limited\"}\nretry in 20s"));

    // A body of 200,000 bytes stands for a server that answers an error with a huge page. The
    // status must still come through while the description stays under 400 characters.
    server.route("POST", "/chat", LoopbackHttpServer::Response::text(502, QByteArray(200'000, 'x')));
    const auto agent = finish(api->sendAgentTurn("s", {}, {}, kToken, [](const QString&) {}));
    ASSERT_TRUE(agent && agent->isFailure());
    EXPECT_EQ(agent->error().code, 502);
    // An oversized body is read only up to a cap, and the description carries a short excerpt of it.
    EXPECT_TRUE(agent->error().description.startsWith("API Error (502): xxx"));
    EXPECT_LT(agent->error().description.size(), 400);

    // This body would parse as a summary titled x, so the failure can only come from the status,
    // which has to be checked before the content is used.
    server.route("POST", "/chat",
                 LoopbackHttpServer::Response::json(500, R"({"content":[{"type":"text","text":"TITLE: x"}]})"));
    const auto summary = finish(api->summarizeMeeting("You: hi", kToken));
    ASSERT_TRUE(summary && summary->isFailure());
    // Unlike streamed turns, the short requests put only the status in the description and leave
    // the body out.
    EXPECT_EQ(summary->error(), ClaudeAPIError::client(500, "Meeting summary failed (HTTP 500)"));

    server.route("POST", "/chat", LoopbackHttpServer::Response::json(401, "{}"));
    const auto acknowledgment = finish(api->generateAcknowledgment("hi", {}, kToken));
    ASSERT_TRUE(acknowledgment && acknowledgment->isFailure());
    EXPECT_EQ(acknowledgment->error(), ClaudeAPIError::client(401, "Acknowledgment failed (HTTP 401)"));
}

TEST_F(ClaudeAPITest, StreamsThatReportAnErrorOrStopShortFail)
{
    struct Case {
        const char* name;
        QByteArray stream;
        int code;
        const char* description;
    };
    // Both streams deliver "Hel" before they go wrong. Text that has already arrived must not turn
    // the turn into a success with a partial answer.
    const Case cases[] = {
        {"an error event",
         textDelta(0, "Hel")
             + sseEvent(R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"),
         ClaudeAPIError::streamErrorEvent, "Stream error: Overloaded"},
        {"a body that ends early", textDelta(0, "Hel"), ClaudeAPIError::streamCut,
         "The reply stream ended before it was complete"},
    };
    auto api = client();
    for (const Case& c : cases) {
        server.route("POST", "/chat", eventStream({{0, c.stream}}));
        const auto result = finish(api->sendAgentTurn("s", {}, {}, kToken, [](const QString&) {}));
        ASSERT_TRUE(result && result->isFailure()) << c.name;
        EXPECT_EQ(result->error(), ClaudeAPIError::client(c.code, c.description)) << c.name;
    }

    // "[DONE]" without a message_stop event is a complete reply.
    server.route("POST", "/chat", eventStream({{0, textDelta(0, "Hi") + "data: [DONE]\n\n"}}));
    const auto done = finish(api->streamResponse({}, "s", {}, "u", kToken, [](const QString&) {}));
    ASSERT_TRUE(done && done->isSuccess());
    EXPECT_EQ(done->value().text, QStringLiteral("Hi"));
}

TEST_F(ClaudeAPITest, TransportAndJsonFailuresKeepTheirOwnDomain)
{
    // No status or body arrives in this case, so the failure belongs to the transport and not to
    // the client domain used for bad statuses.
    LoopbackHttpServer::Response dropped;
    dropped.dropConnection = true;
    server.route("POST", "/chat", dropped);
    auto api = client();
    const auto text = finish(api->streamResponse({}, "s", {}, "u", kToken, [](const QString&) {}));
    ASSERT_TRUE(text && text->isFailure());
    EXPECT_EQ(text->error().domain, ClaudeAPIError::transportDomain);

    // The status is 200, so only reading the body can fail, and that failure gets a domain of its
    // own.
    server.route("POST", "/chat", LoopbackHttpServer::Response::json(200, "not json"));
    const auto acknowledgment = finish(api->generateAcknowledgment("hi", {}, kToken));
    ASSERT_TRUE(acknowledgment && acknowledgment->isFailure());
    EXPECT_EQ(acknowledgment->error().domain, ClaudeAPIError::jsonDomain);
}

TEST_F(ClaudeAPITest, CancellingMidStreamEndsQuietly)
{
    // Opens the text block explicitly. It adds no text, so the first callback is still the one for
    // "one ".
    const QByteArray blockStart =
        sseEvent(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})");
    // The pauses before "two " and before the end leave room to cancel after the first piece. If
    // the cancel had no effect, "two " would reach the callback and fail the checks below.
    server.route(
        "POST", "/chat",
        eventStream({{0, blockStart + textDelta(0, "one ")}, {200, textDelta(0, "two ")}, {200, messageStop}}));
    auto api = client();

    // From inside the text callback.
    auto cancel = CancelToken::create();
    QStringList chunks;
    // The token is cancelled while the client is still inside its own callback, so the code that
    // calls back must cope with the turn ending under it. No further callback may follow.
    const auto inside = finish(api->streamResponse(
        {}, "s", {}, "u", kToken,
        [&](const QString& text) {
            chunks.append(text);
            cancel->cancel();
        },
        cancel));
    ASSERT_TRUE(inside);
    // Cancellation is an outcome of its own, neither success nor failure, so callers need not show
    // an error for it.
    EXPECT_TRUE(inside->isCancelled());
    EXPECT_EQ(chunks, QStringList{"one "});

    // While the request waits for the next piece.
    auto later = CancelToken::create();
    chunks.clear();
    const auto waiting = finish(api->sendAgentTurn(
        "s", {}, {}, kToken,
        [&](const QString& text) {
            chunks.append(text);
            // A zero timer runs the cancel from the event loop once the callback has returned,
            // when the client is waiting for the next piece. With the token as context object, the
            // timer does nothing if the token is already gone.
            QTimer::singleShot(0, later.get(), &CancelToken::cancel);
        },
        later));
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_EQ(chunks, QStringList{"one "});

    // Before anything is sent.
    auto early = CancelToken::create();
    early->cancel();
    // The two turns above left their requests on record, so the list must be emptied for the check
    // below to mean that nothing was sent.
    server.clearRequests();
    EXPECT_TRUE(finish(api->summarizeMeeting("You: hi", kToken, early))->isCancelled());
    EXPECT_TRUE(server.requestsTo("/chat").isEmpty());
}

TEST_F(ClaudeAPITest, ARequestThatOutlivesItsTimeLimitFailsAsATimeOut)
{
    // The end of the reply is 60'000 away, well beyond the real time this test may take, so the
    // turn cannot complete before the limit is reached.
    server.route("POST", "/chat", eventStream({{0, textDelta(0, "slow")}, {60'000, messageStop}}));
    auto api = client();
    bool started = false;
    auto task = api->streamResponse({}, "s", {}, "u", kToken, [&started](const QString&) { started = true; });
    auto out = std::make_shared<std::optional<Result<StreamedTextReply>>>();
    // Runs the task beside the test and puts its result into out when it ends. The test stays free
    // to move the clock, which it could not do while blocked in finish.
    storeResult(std::move(task), out);
    // The first text proves that the request is under way and its time limit is running. Advancing
    // the clock earlier could move it before the limit was set. The 10'000 is real milliseconds
    // and only bounds a hang.
    ASSERT_TRUE(QTest::qWaitFor([&started] { return started; }, 10'000));
    // Advances by exactly the limit, so the test follows the constant if its value changes.
    clock.advance(ChatRouteSession::resourceTimeout);
    ASSERT_TRUE(QTest::qWaitFor([&out] { return out->has_value(); }, 10'000));
    ASSERT_TRUE((*out)->isFailure());
    EXPECT_EQ((*out)->error().domain, ClaudeAPIError::transportDomain);
    EXPECT_EQ((*out)->error().code, int(QNetworkReply::TimeoutError));
}

TEST_F(ClaudeAPITest, RequestsGoOutOnceStayWithTheirOriginAndEndAtMessageStop)
{
    // A peer that closes the connection before answering gets the request once; the turn fails.
    LoopbackHttpServer::Response dropped;
    dropped.dropConnection = true;
    server.route("POST", "/chat", dropped);
    // This client has a user key as well as a token, so the redirect case below covers both
    // credentials.
    auto api = client("claude-sonnet-5", QStringLiteral("sk-own"));
    const auto agent = finish(api->sendAgentTurn("s", {}, {}, kToken, [](const QString&) {}));
    ASSERT_TRUE(agent && agent->isFailure());
    // A second send would be on record already: the server records a request before it drops the
    // connection, and the turn fails only once the client has given up.
    EXPECT_EQ(server.requestsTo("/chat").size(), 1);

    // A redirect to another origin is refused: neither the token nor the user's key goes there.
    LoopbackHttpServer elsewhere;
    // The second server listens on another port and so counts as another origin. It would answer
    // with success, so following the redirect would show both in the result and in its list of
    // requests.
    elsewhere.route("POST", "/chat", LoopbackHttpServer::Response::json(200, R"({"content":[]})"));
    // Status 307 asks the client to repeat the same method and body at the new address, so
    // following it would send the whole POST there with its headers.
    LoopbackHttpServer::Response moved = LoopbackHttpServer::Response::text(307, {});
    moved.headers.append({"Location", elsewhere.url("/chat").toEncoded()});
    server.route("POST", "/chat", moved);
    const auto acknowledgment = finish(api->generateAcknowledgment("hi", {}, kToken));
    ASSERT_TRUE(acknowledgment && acknowledgment->isFailure());
    EXPECT_EQ(acknowledgment->error().code, HttpClient::redirectRefused);
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // A proxy that keeps the connection open after message_stop: the reply is complete then.
    server.route("POST", "/chat",
                 eventStream({{0, textDelta(0, "Done.")}, {10, messageStop}, {600'000, textDelta(0, "late")}}));
    // The 5000 limit is far below the 600'000 pause before "late". Success within it means that
    // the call returned at message_stop without waiting for the connection to close.
    const auto text = finish(api->streamResponse({}, "s", {}, "u", kToken, [](const QString&) {}), 5000);
    ASSERT_TRUE(text && text->isSuccess());
    EXPECT_EQ(text->value().text, QStringLiteral("Done."));
}

TEST_F(ClaudeAPITest, OfflineRequestsWaitForTheNetworkWithinTheirTimeLimit)
{
    server.route("POST", "/chat",
                 LoopbackHttpServer::Response::json(200, R"({"content":[{"type":"text","text":"ok"}]})"));
    // The environment receives this same object, so switching it in the test changes what the
    // client sees while a request is waiting.
    auto reachability = std::make_shared<NetworkReachability>();
    ClaudeAPIEnvironment environment = recordingEnvironment(clock, std::nullopt, recorder);
    environment.reachability = reachability;
    ClaudeAPI api(server.url(QStringLiteral("/chat")).toString(), "claude-sonnet-5", environment);

    // The network comes back: the request goes out then.
    reachability->setOnline(false);
    auto back = std::make_shared<std::optional<Result<QString>>>();
    storeResult(api.generateAcknowledgment("hi", {}, kToken), back);
    // Waits until something is scheduled on the clock, which shows that the request has reached
    // its waiting state. Without this the two checks below could pass before the call had done
    // anything.
    ASSERT_TRUE(clock.waitForPending()); // its time limit runs
    EXPECT_FALSE(back->has_value());
    EXPECT_TRUE(server.requestsTo("/chat").isEmpty());
    reachability->setOnline(true);
    ASSERT_TRUE(QTest::qWaitFor([&back] { return back->has_value(); }, 10'000));
    ASSERT_TRUE((*back)->isSuccess());
    EXPECT_EQ((*back)->value(), QStringLiteral("ok"));

    // It stays away: the request times out without being sent.
    server.clearRequests();
    reachability->setOnline(false);
    auto away = std::make_shared<std::optional<Result<QString>>>();
    storeResult(api.generateAcknowledgment("hi", {}, kToken), away);
    ASSERT_TRUE(clock.waitForPending());
    // The limit also runs while the request is held back, so a client that stays offline gets an
    // answer instead of waiting forever.
    clock.advance(ChatRouteSession::resourceTimeout);
    ASSERT_TRUE(QTest::qWaitFor([&away] { return away->has_value(); }, 10'000));
    ASSERT_TRUE((*away)->isFailure());
    EXPECT_EQ((*away)->error().code, int(QNetworkReply::TimeoutError));

    // Cancelled while waiting.
    auto cancel = CancelToken::create();
    auto cancelled = std::make_shared<std::optional<Result<QString>>>();
    // The network is still off from the previous step, so this request waits as well and only the
    // token can end it.
    storeResult(api.generateAcknowledgment("hi", {}, kToken, cancel), cancelled);
    ASSERT_TRUE(clock.waitForPending());
    cancel->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&cancelled] { return cancelled->has_value(); }, 10'000));
    EXPECT_TRUE((*cancelled)->isCancelled());
    // Nothing has been cleared since the timed-out request, so this one check covers both that
    // request and the cancelled one.
    EXPECT_TRUE(server.requestsTo("/chat").isEmpty());
}

TEST_F(ClaudeAPITest, ShortRequestsReadTheirReplies)
{
    // The reasoning block comes first and has to be passed over. The text that follows has spaces
    // and a line break at its ends, which the result must not have.
    server.route(
        "POST", "/chat",
        LoopbackHttpServer::Response::json(
            200, R"({"content":[{"type":"thinking","thinking":"x"},{"type":"text","text":"  on it, one sec.\n"}]})"));
    auto api = client("claude-haiku-4-5-20251001");
    const auto acknowledgment = finish(api->generateAcknowledgment("fix my code", {{"q", "a", std::nullopt}}, kToken));
    ASSERT_TRUE(acknowledgment && acknowledgment->isSuccess());
    EXPECT_EQ(acknowledgment->value(), QStringLiteral("on it, one sec."));
    const QJsonObject ackBody = jsonBody(onlyChatRequest());
    EXPECT_EQ(ackBody.value("model").toString(), QStringLiteral("claude-haiku-4-5-20251001"));
    // The one earlier turn gives a question and an answer, and the new words make the third
    // message.
    EXPECT_EQ(ackBody.value("messages").toArray().size(), 3);

    server.clearRequests();
    server.route(
        "POST", "/chat",
        LoopbackHttpServer::Response::json(
            200,
            R"({"content":[{"type":"text","text":"TITLE: Budget review\nSUMMARY: We agreed.\nACTION: send the deck\nREMEMBER: budget approved"}]})"));
    // Changes the model on an existing client. The summary request below must carry the new name,
    // while the acknowledgment above went out with the first one.
    api->setModel("claude-sonnet-5");
    const auto summary = finish(api->summarizeMeeting("You: ship it\nOthers: agreed", kToken));
    ASSERT_TRUE(summary && summary->isSuccess());
    EXPECT_EQ(summary->value(),
              (MeetingSummaryReply{"Budget review", "We agreed.", {"send the deck"}, {"budget approved"}}));
    EXPECT_EQ(jsonBody(onlyChatRequest()).value("model").toString(), QStringLiteral("claude-sonnet-5"));
}

// Uses no fixture and no server, because every call here must fail before a connection is opened.
TEST(ClaudeAPIEndpoint, AnUnusableEndpointFailsClearlyWithoutSendingAnything)
{
    FakeClock clock;
    auto recorder = std::make_shared<EnvironmentRecorder>();

    ClaudeAPI unconfigured(QString(), "claude-sonnet-5", recordingEnvironment(clock, std::nullopt, recorder));
    const auto missing = finish(unconfigured.generateAcknowledgment("hi", {}, kToken));
    ASSERT_TRUE(missing && missing->isFailure());
    EXPECT_EQ(missing->error().code, ClaudeAPIError::notConfigured);
    EXPECT_EQ(missing->error().userMessage, AppConfig::missingMessage(AppConfig::ProxyBaseURL));

    // Credentials never travel in the clear to another machine; the session is used directly so
    // that no warm-up leaves this computer either.
    ChatRouteSession insecure(QUrl("http://10.255.255.1/chat"),
                              recordingEnvironment(clock, QString("sk-own"), recorder));
    // The session also holds a user key, so a request without a token would still carry a
    // credential. Both forms must be refused.
    for (const std::optional<QString>& token : {std::optional<QString>(kToken), std::optional<QString>()}) {
        const auto request = finish(insecure.makeRequest(token));
        ASSERT_TRUE(request && request->isFailure());
        EXPECT_EQ(request->error().code, ClaudeAPIError::unusableEndpoint);
    }
}
