#include "LlmTestSupport.h"

#include "app/core/UserAPIKeys.h"
#include "app/core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "support/TestDesktop.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

// The program's own wiring: the user's key from the keyring, the usage line in the diagnostic log.
TEST(ClaudeAPIStandardEnvironment, SendsTheStoredKeyAndLogsUsage)
{
    KOLVI_REQUIRE(Keyring);
    finish(UserAPIKeys::shared().save(kAnthropicAccount, QStringLiteral("sk-own-key")).then([] { return true; }));

    LoopbackHttpServer server;
    server.route(
        "POST", "/chat",
        eventStream({{0,
                      sseEvent(R"({"type":"message_start","message":{"usage":{"input_tokens":7,"output_tokens":2}}})")
                          + "data: [DONE]\n"}}));
    ClaudeAPI api(server.url("/chat").toString(), "claude-opus-5");
    const auto result = finish(api.sendAgentTurn("s", {}, {}, QStringLiteral("t"), [](const QString&) {}));
    finish(UserAPIKeys::shared().save(kAnthropicAccount, std::nullopt).then([] { return true; }));

    ASSERT_TRUE(result && result->isSuccess());
    const auto requests = server.requestsTo("/chat");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("x-user-anthropic-key"), QByteArray("sk-own-key"));

    YorbDebugLog::shared().flush();
    QFile log(YorbDebugLog::shared().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("[turn] usage claude-opus-5: in=7 cached=0 wrote=0 out=2"));
}
