/*
 * Runs the client with its standard environment against a loopback server, using a real keyring
 * and a log file in a temporary folder. The key saved first must arrive as a request header, and
 * the usage in the streamed reply must end up in the log.
 */
#include "LlmTestSupport.h"

#include "core/SecretServiceKeychain.h"
#include "core/UserAPIKeys.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "support/TestDesktop.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

// The program's own wiring: the user's key from the keyring, the usage line in the diagnostic log.
TEST(ClaudeAPIStandardEnvironment, SendsTheStoredKeyAndLogsUsage)
{
    KOLVI_REQUIRE(Keyring);
    SecretServiceKeychain keyring(Clock::system());
    UserAPIKeys keys(keyring);
    QTemporaryDir logFolder;
    YorbDebugLog log(logFolder.path(), Clock::system());
    // finish keeps its result in an optional, which cannot hold void, so the save is mapped to
    // true.
    finish(keys.save(kAnthropicAccount, QStringLiteral("sk-own-key")).then([] { return true; }));

    LoopbackHttpServer server;
    server.route(
        "POST", "/chat",
        eventStream({{0,
                      sseEvent(R"({"type":"message_start","message":{"usage":{"input_tokens":7,"output_tokens":2}}})")
                          + "data: [DONE]\n"}}));
    ClaudeAPI api(server.url("/chat").toString(), "claude-opus-5",
                  ClaudeAPIEnvironment::standard(keys, log, Clock::system()));
    const auto result = finish(api.sendAgentTurn("s", {}, {}, QStringLiteral("t"), [](const QString&) {}));
    // Done before the first ASSERT, which would return from the test and leave the key stored.
    finish(keys.save(kAnthropicAccount, std::nullopt).then([] { return true; }));

    ASSERT_TRUE(result && result->isSuccess());
    const auto requests = server.requestsTo("/chat");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("x-user-anthropic-key"), QByteArray("sk-own-key"));

    // The file is read straight from disk, so pending lines have to be written first.
    log.flush();
    QFile written(log.filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The reply names only input and output tokens; the two cache counts it leaves out are logged
    // as 0.
    EXPECT_TRUE(written.readAll().contains("[turn] usage claude-opus-5: in=7 cached=0 wrote=0 out=2"));
}
