// The fake proxy's replies are what the real model client reads from the vendor's stream.
#include "LlmTestSupport.h"

#include "llm/ClaudeAPI.h"
#include "llm/ClaudeAPIError.h"
#include "support/FakeClock.h"
#include "support/FakeModelProxy.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

// Runs four agent turns against the fake proxy, one for each scripted reply and in the script's
// order, then one short request. Moving a turn without moving its reply breaks the expectations
// that follow.
TEST(FakeModelProxyReplies, TheModelClientReadsTextToolCallsFailuresAndCutStreams)
{
    FakeModelProxy proxy;
    proxy.scriptChat({
        FakeModelProxy::textReply(QStringLiteral("Here. [POINT:100,100:Save]")),
        FakeModelProxy::toolCallReply(QStringLiteral("Let me check."), "toolu_1", "bash",
                                      QJsonObject{{"command", "echo hi"}}),
        FakeModelProxy::failure(500),
        FakeModelProxy::cutOffReply(QStringLiteral("This answer never ends because the line drops.")),
    });
    // The environment keeps a pointer to this clock, so it is declared before the client and
    // outlives it.
    FakeClock clock;
    auto recorder = std::make_shared<EnvironmentRecorder>();
    ClaudeAPI api{proxy.baseUrl().toString() + QStringLiteral("/chat"), QStringLiteral("claude-sonnet-5"),
                  recordingEnvironment(clock, std::nullopt, recorder)};
    // Runs the event loop until the turn is done. The result is empty on a timeout, which is why
    // each check tests the optional before looking inside.
    const auto turn = [&] {
        return finish(
            api.sendAgentTurn(QStringLiteral("system"), {}, {}, QStringLiteral("token"), [](const QString&) {}));
    };

    const auto text = turn();
    ASSERT_TRUE(text && text->isSuccess());
    // The bracketed tag stays in the text: the client passes it on as it came.
    EXPECT_EQ(text->value().text, QStringLiteral("Here. [POINT:100,100:Save]"));
    EXPECT_EQ(text->value().stopReason, QStringLiteral("end_turn"));

    const auto tool = turn();
    ASSERT_TRUE(tool && tool->isSuccess());
    EXPECT_EQ(tool->value().text, QStringLiteral("Let me check."));
    EXPECT_EQ(tool->value().stopReason, QStringLiteral("tool_use"));
    ASSERT_EQ(tool->value().toolCalls.size(), 1);
    EXPECT_EQ(tool->value().toolCalls[0].toolUseID, QStringLiteral("toolu_1"));
    EXPECT_EQ(tool->value().toolCalls[0].toolName, QStringLiteral("bash"));
    EXPECT_EQ(tool->value().toolCalls[0].inputJSON, (QJsonObject{{"command", "echo hi"}}));

    const auto failed = turn();
    ASSERT_TRUE(failed && failed->isFailure());
    // The error code is the HTTP status the proxy was told to answer with.
    EXPECT_EQ(failed->error().code, 500) << failed->error().description.toStdString();

    const auto cut = turn();
    ASSERT_TRUE(cut && cut->isFailure());
    // A dropped connection counts as a failure, not as a cancellation by the caller.
    EXPECT_FALSE(cut->isCancelled());
    // Four turns made four requests, so neither the 500 nor the cut stream was sent again.
    EXPECT_EQ(proxy.chatRequests().size(), 4);

    // Short requests are answered apart from the scripted turns.
    const auto acknowledgment = finish(api.generateAcknowledgment(QStringLiteral("hi"), {}, QStringLiteral("token")));
    ASSERT_TRUE(acknowledgment && acknowledgment->isSuccess());
    EXPECT_EQ(acknowledgment->value(), QStringLiteral("On it."));
    // The short request has its own count and leaves the chat count at 4.
    EXPECT_EQ(proxy.shortRequests().size(), 1);
    EXPECT_EQ(proxy.chatRequests().size(), 4);
}
