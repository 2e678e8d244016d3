/*
 * Runs one agent interaction over real HTTP against a loopback server and checks how tool results
 * travel back to the model. The server streams a first reply that calls two tools and a second
 * that ends the turn. TwoToolExecutor answers one call with an image and the other with an error,
 * and the test then reads both results out of the second request's body.
 */
#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "core/AuthManager.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "llm/LlmTestSupport.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"
#include "tools/framework/AgentToolExecuting.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

namespace {

// The length is given because the bytes are not plain text: 4 escaped bytes and the 7 characters
// of " screen" make 11. The space also ends the last hex escape.
const QByteArray screenJPEG("\xff\xd8\xff\xe0 screen", 11);

// A screenshot that succeeds with its image, a file read that fails with text only.
class TwoToolExecutor : public AgentToolExecuting {
public:
    YorbToolMode toolMode() const override { return m_mode; }
    void setToolMode(YorbToolMode mode) override { m_mode = mode; }
    std::optional<QString> authorizationToken() const override { return {}; }
    void setAuthorizationToken(const std::optional<QString>&) override { }
    double lastScreenshotScaleX() const override { return 1; }
    double lastScreenshotScaleY() const override { return 1; }
    void setLastScreenshotScale(double, double) override { }
    // Lets each call through, so both tools reach execute().
    QCoro::Task<AgentToolCallCheck> check(AgentParsedToolCall) override { co_return AgentToolCallCheck::runs(); }
    QString stepSummary(const QString& toolName, const QJsonObject&) const override { return toolName; }
    QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall call, AgentToolApproval, AgentToolAsk) override
    {
        // Both branches hand back the call's own toolUseID, which is how the test later matches
        // results to calls.
        if (call.toolName == QLatin1StringView("take_screenshot"))
            co_return AgentToolExecutionResult{call.toolUseID, QStringLiteral("Screenshot captured."), screenJPEG,
                                               false};
        co_return AgentToolExecutionResult::text(call.toolUseID, QStringLiteral("No such file: /nope"), true);
    }

private:
    YorbToolMode m_mode = YorbToolMode::agentTask;
};

} // namespace

TEST(AgentLoopOverHttp, ToolResultsGoBackWithTheImageBeforeTheTextAndTheirErrorFlag)
{
    LoopbackHttpServer server;
    // The arguments of read_file come in three fragments, cut inside the key and inside the value.
    // Only when joined do they form {"path": "/nope"}, so the loop must collect them before it
    // parses.
    const QByteArray firstReply = messageStartEvent() + pingEvent() + textBlock(0, QStringLiteral("Let me look."))
        + toolUseBlock(1, "toolu_shot", "take_screenshot", {"{", "}"})
        + toolUseBlock(2, "toolu_read", "read_file", {R"({"pa)", R"(th": "/no)", R"(pe"})"})
        + stopReasonEvent("tool_use") + messageStopEvent();
    const QByteArray secondReply = messageStartEvent() + textBlock(0, QStringLiteral("The file is missing."))
        + stopReasonEvent("end_turn") + messageStopEvent();
    int calls = 0;
    server.route("POST", "/chat", [&](const LoopbackHttpServer::Request&) {
        // The first request sees calls at 1 and gets the tool calls; any later one gets the
        // closing answer. A needless third request would therefore still end the run, and the
        // count of requests below is what catches it.
        return eventStream(inPieces(++calls == 1 ? firstReply : secondReply, 41, 1));
    });

    // Locals are destroyed in reverse order, so the directory and the clock outlive the log, the
    // clients and the manager built from them.
    QTemporaryDir logDir;
    FakeClock clock;
    YorbDebugLog log{logDir.path(), clock};
    FakeBackendAuthClient authClient;
    AuthManager auth{authClient, std::nullopt, clock};
    auto recorder = std::make_shared<EnvironmentRecorder>();
    ClaudeAPI claude{server.url(QStringLiteral("/chat")).toString(), QStringLiteral("claude-opus-5"),
                     recordingEnvironment(clock, std::nullopt, recorder)};
    YorbAgentManager manager{claude, auth, clock};
    TwoToolExecutor executor;
    // Starts from the manager's own services and replaces just the executor, the tool list and the
    // log, so the rest of the wiring stays in use.
    AgentLoopServices services = manager.loopServices();
    services.toolExecutor = &executor;
    services.tools = {{QJsonObject{{"name", "take_screenshot"}}, QJsonObject{{"name", "read_file"}}}, {}};
    services.log = &log;
    manager.setLoopServices(services);

    const auto result = finish(manager.runNormalInteraction({
        .systemPrompt = QStringLiteral("system"),
        .userTranscript = QStringLiteral("read /nope"),
        .authorizationToken = QStringLiteral("token"),
        .toolMode = YorbToolMode::agentTask,
    }));
    // When no result comes back, the request count and the recorded console show how far the loop
    // got.
    ASSERT_TRUE(result) << "requests: " << server.requestsTo(QStringLiteral("/chat")).size()
                        << " console: " << recorder->console.join('|').toStdString();
    // error() is evaluated only if the assertion fails, since the streamed message is skipped on
    // success.
    ASSERT_TRUE(result->isSuccess()) << result->error().description.toStdString();
    EXPECT_EQ(result->value().answer, QStringLiteral("The file is missing."));

    const QList<LoopbackHttpServer::Request> requests = server.requestsTo(QStringLiteral("/chat"));
    // ASSERT and not EXPECT, because the next line indexes the second request.
    ASSERT_EQ(requests.size(), 2);
    const QJsonArray messages = jsonBody(requests[1]).value("messages").toArray();
    // The second request carries the opening message, the assistant's turn with its tool calls,
    // and the tool results.
    ASSERT_EQ(messages.size(), 3);
    const QJsonArray calledTools = messages[1].toObject().value("content").toArray();
    // The read_file call was the last block of the reply; its input shows that the fragments were
    // joined correctly.
    EXPECT_EQ(calledTools.last().toObject().value("input").toObject(), (QJsonObject{{"path", "/nope"}}));

    const QJsonObject answers = messages[2].toObject();
    EXPECT_EQ(answers.value("role").toString(), QStringLiteral("user"));
    const QJsonArray results = answers.value("content").toArray();
    // Both results share one user message, in the order of the calls.
    ASSERT_EQ(results.size(), 2);
    const QJsonObject shot = results[0].toObject();
    EXPECT_EQ(shot.value("type").toString(), QStringLiteral("tool_result"));
    EXPECT_EQ(shot.value("tool_use_id").toString(), QStringLiteral("toolu_shot"));
    // toBool() is also false for an absent key, so this accepts a success that leaves the flag
    // out.
    EXPECT_FALSE(shot.value("is_error").toBool());
    const QJsonArray shotContent = shot.value("content").toArray();
    ASSERT_EQ(shotContent.size(), 2);
    // Order matters here: the image block comes first and its text second.
    EXPECT_EQ(shotContent[0].toObject().value("type").toString(), QStringLiteral("image"));
    // The image travels as base64, so comparing the encoded text proves that the non-text bytes
    // arrived unchanged.
    EXPECT_EQ(shotContent[0].toObject().value("source").toObject().value("data").toString(),
              QString::fromLatin1(screenJPEG.toBase64()));
    EXPECT_EQ(shotContent[1].toObject(), (QJsonObject{{"type", "text"}, {"text", "Screenshot captured."}}));

    const QJsonObject read = results[1].toObject();
    EXPECT_EQ(read.value("tool_use_id").toString(), QStringLiteral("toolu_read"));
    EXPECT_TRUE(read.value("is_error").toBool());
    // Comparing the whole array also shows that a failed call sends its text alone, with no image
    // block.
    EXPECT_EQ(read.value("content").toArray(),
              (QJsonArray{QJsonObject{{"type", "text"}, {"text", "No such file: /nope"}}}));
}
