#include "LlmTestSupport.h"

#include "llm/ClaudeAPI.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

// The warm-up is once per process, so this binary holds this one test alone.
TEST(ClaudeAPIWarmUp, TwoClientsSendOneHeadToTheRoot)
{
    LoopbackHttpServer server;
    server.route("POST", "/chat", LoopbackHttpServer::Response::json(200, R"({"content":[]})"));
    FakeClock clock;
    auto recorder = std::make_shared<EnvironmentRecorder>();
    const QString endpoint = server.url("/chat?v=1#top").toString();
    ClaudeAPI main(endpoint, "claude-sonnet-5", recordingEnvironment(clock, QString("sk-own"), recorder));
    ClaudeAPI acknowledgments(endpoint, "claude-haiku-4-5-20251001",
                              recordingEnvironment(clock, std::nullopt, recorder));

    ASSERT_TRUE(QTest::qWaitFor([&server] { return !server.requestsTo("/").isEmpty(); }, 10'000));
    // A later request on either client goes out after any second warm-up would have.
    ASSERT_TRUE(finish(acknowledgments.generateAcknowledgment("hi", {}, QString("t")))->isSuccess());
    ASSERT_TRUE(finish(main.generateAcknowledgment("hi", {}, QString("t")))->isSuccess());

    const auto heads = server.requestsTo("/");
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(heads[0].method, QByteArray("HEAD"));
    EXPECT_TRUE(heads[0].query.isEmpty());
    EXPECT_FALSE(heads[0].headers.contains("authorization"));
    EXPECT_FALSE(heads[0].headers.contains("x-user-anthropic-key"));
    EXPECT_EQ(server.requestsTo("/chat").size(), 2);
}
