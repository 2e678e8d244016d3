#include "tools/YorbAgentToolExecutor.h"

#include "tools/StandardAgentTools.h"
#include "tools/ToolsTestSupport.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// Every tool family at once; records what reached it and answers with the tool's name.
class RecordingTools : public ScreenInputTools,
                       public AccessibilityTools,
                       public WebMusicTools,
                       public CalendarCodeHostingTools {
public:
    struct Call {
        QString tool;
        QString toolUseID;
        QJsonObject input;
        std::optional<QString> token;
    };
    std::vector<Call> calls;

    QCoro::Task<AgentToolExecutionResult> executeTakeScreenshot(QString id,
                                                                std::shared_ptr<AgentToolSession> session) override
    {
        session->lastScreenshotScaleX = 0.75;
        session->lastScreenshotScaleY = 0.5;
        return record(QStringLiteral("take_screenshot"), id, {}, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeComputer(QString id, QJsonObject input,
                                                          std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("computer"), id, input, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeGetUI(QString id, QJsonObject input,
                                                       std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("get_ui"), id, input, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeAXClick(QString id, QJsonObject input) override
    {
        return record(QStringLiteral("ax_click"), id, input, {});
    }
    QCoro::Task<AgentToolExecutionResult> executeAXType(QString id, QJsonObject input) override
    {
        return record(QStringLiteral("ax_type"), id, input, {});
    }
    QCoro::Task<AgentToolExecutionResult> executeWebSearch(QString id, QJsonObject input,
                                                           std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("web_search"), id, input, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeSpotifyPlay(QString id, QJsonObject input,
                                                             std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("spotify_play"), id, input, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeCalendarListEvents(QString id, QJsonObject input,
                                                                    std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("google_calendar_list_events"), id, input, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeCalendarCreateEvent(QString id, QJsonObject input,
                                                                     std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("google_calendar_create_event"), id, input, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeCalendarDeleteEvent(QString id, QJsonObject input,
                                                                     std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("google_calendar_delete_event"), id, input, session->authorizationToken);
    }
    QCoro::Task<AgentToolExecutionResult> executeGitHubCreateIssue(QString id, QJsonObject input,
                                                                   std::shared_ptr<AgentToolSession> session) override
    {
        return record(QStringLiteral("github_create_issue"), id, input, session->authorizationToken);
    }
    QCoro::Task<Reply> integrationRequest(QString path, QJsonObject body,
                                          std::shared_ptr<AgentToolSession> session) override
    {
        calls.push_back({path, {}, body, session->authorizationToken});
        co_return Reply{QStringLiteral("reply of ") + path, true};
    }

private:
    QCoro::Task<AgentToolExecutionResult> record(QString tool, QString id, QJsonObject input,
                                                 std::optional<QString> token)
    {
        calls.push_back({tool, id, input, token});
        co_return AgentToolExecutionResult::text(id, QStringLiteral("ran ") + tool, false);
    }
};

const QString teachingRefusal = QStringLiteral(
    "Not available while teaching — the user performs every action themselves. Do not click, type, or drag "
    "anything. Use request_user_step to point at the spot and tell them what to do, then wait.");

QString unavailableText(const QString& name)
{
    return QStringLiteral("The '%1' tool is not available on this computer.").arg(name);
}

QString unknownText(const QString& name)
{
    return QStringLiteral("Unknown tool: '") + name
        + QStringLiteral("'. Available tools: bash, read_file, write_file, computer, get_ui, ax_click, ax_type, "
                         "spotify_play, google_calendar_list_events, google_calendar_create_event, "
                         "google_calendar_delete_event, github_list_issues, github_list_pull_requests, "
                         "github_create_issue.");
}

class ToolDispatchTest : public test::TemporaryHome {
protected:
    void SetUp() override
    {
        TemporaryHome::SetUp();
        executor = std::make_unique<YorbAgentToolExecutor>(YorbAgentToolExecutor::Services{tools, tools, tools, tools},
                                                           clock, log());
    }

    std::shared_ptr<RecordingTools> tools = std::make_shared<RecordingTools>();
    std::unique_ptr<YorbAgentToolExecutor> executor;
};

const QStringList delegatedTools{"take_screenshot",
                                 "computer",
                                 "get_ui",
                                 "ax_click",
                                 "ax_type",
                                 "web_search",
                                 "spotify_play",
                                 "google_calendar_list_events",
                                 "google_calendar_create_event",
                                 "google_calendar_delete_event",
                                 "github_create_issue"};

} // namespace

TEST_F(ToolDispatchTest, StartsTeachingWithoutTokenAtScaleOne)
{
    EXPECT_EQ(executor->toolMode(), YorbToolMode::guidedWalkthrough);
    EXPECT_EQ(executor->authorizationToken(), std::nullopt);
    EXPECT_EQ(executor->lastScreenshotScaleX(), 1.0);
    EXPECT_EQ(executor->lastScreenshotScaleY(), 1.0);
}

TEST_F(ToolDispatchTest, AgentModeRoutesEveryToolByNameWithTheTurnsToken)
{
    executor->setToolMode(YorbToolMode::agentTask);
    executor->setAuthorizationToken(QStringLiteral("turn-token"));
    const QJsonObject input{{"x", 12}};
    for (const QString& name : delegatedTools) {
        tools->calls.clear();
        const AgentToolExecutionResult result = run(*executor, name, input);
        EXPECT_EQ(result, AgentToolExecutionResult::text("call-1", "ran " + name, false)) << name.toStdString();
        ASSERT_EQ(tools->calls.size(), 1u) << name.toStdString();
        EXPECT_EQ(tools->calls[0].tool, name);
        EXPECT_EQ(tools->calls[0].toolUseID, "call-1");
        if (name != "take_screenshot") {
            EXPECT_EQ(tools->calls[0].input, input) << name.toStdString();
        }
        if (!QStringList({"ax_click", "ax_type"}).contains(name)) {
            EXPECT_EQ(tools->calls[0].token, QStringLiteral("turn-token")) << name.toStdString();
        }
    }
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(ToolDispatchTest, ScreenshotScaleOutlivesTheCall)
{
    run(*executor, QStringLiteral("take_screenshot"), {});
    EXPECT_EQ(executor->lastScreenshotScaleX(), 0.75);
    EXPECT_EQ(executor->lastScreenshotScaleY(), 0.5);
}

TEST_F(ToolDispatchTest, CodeHostingListsSendAnEmptyBodyWhateverTheInput)
{
    executor->setToolMode(YorbToolMode::agentTask);
    const AgentToolExecutionResult issues =
        run(*executor, QStringLiteral("github_list_issues"), {{"state", "closed"}, {"limit", 3}});
    const AgentToolExecutionResult pulls = run(*executor, QStringLiteral("github_list_pull_requests"), {});
    EXPECT_EQ(issues, AgentToolExecutionResult::text("call-1", "reply of /integrations/github/list_issues", true));
    EXPECT_EQ(pulls,
              AgentToolExecutionResult::text("call-1", "reply of /integrations/github/list_pull_requests", true));
    ASSERT_EQ(tools->calls.size(), 2u);
    EXPECT_EQ(tools->calls[0].tool, "/integrations/github/list_issues");
    EXPECT_TRUE(tools->calls[0].input.isEmpty());
    EXPECT_EQ(tools->calls[1].tool, "/integrations/github/list_pull_requests");
}

TEST_F(ToolDispatchTest, TeachingRefusesActingToolsWithOneLogLineEach)
{
    QStringList refused;
    const AgentToolRegistry registry = StandardAgentTools::registry({}, clock);
    for (const auto& tool : registry.tools())
        if (tool->modes().guidedWalkthrough == AgentToolUse::refused)
            refused.append(tool->name());
    ASSERT_FALSE(refused.isEmpty());
    for (const QString& name : refused)
        EXPECT_EQ(run(*executor, name, {{"command", "touch ~/made"}, {"path", "~/made"}, {"content", "x"}}),
                  AgentToolExecutionResult::text("call-1", teachingRefusal, true))
            << name.toStdString();
    EXPECT_TRUE(tools->calls.empty());
    EXPECT_FALSE(QFile::exists(homePath("made")));

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), refused.size());
    for (qsizetype i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith("[route] walkthrough: refused actuation tool '" + refused[i] + "'"))
            << lines[i].toStdString();
}

TEST_F(ToolDispatchTest, TeachingStillPerformsReadingTools)
{
    for (const QString name : {"take_screenshot", "get_ui", "web_search", "google_calendar_list_events"})
        EXPECT_EQ(run(*executor, name, {}).textContent, QStringLiteral("ran ") + name);
    EXPECT_EQ(run(*executor, QStringLiteral("github_list_issues"), {}).textContent,
              "reply of /integrations/github/list_issues");
    EXPECT_EQ(run(*executor, QStringLiteral("read_file"), {}).textContent, "Missing 'path' parameter.");
}

TEST_F(ToolDispatchTest, NamesThatMatchNoToolAreAnsweredAsUnknownInEitherMode)
{
    for (const YorbToolMode mode : {YorbToolMode::guidedWalkthrough, YorbToolMode::agentTask}) {
        executor->setToolMode(mode);
        for (const QString name : {"Bash", "bash ", "request_user_step", ""})
            EXPECT_EQ(run(*executor, name, {}), AgentToolExecutionResult::text("call-1", unknownText(name), true));
    }
    EXPECT_TRUE(tools->calls.empty());
}

TEST_F(ToolDispatchTest, FamiliesNotGivenAnswerThatTheyAreNotAvailable)
{
    YorbAgentToolExecutor bare({}, clock, log());
    bare.setToolMode(YorbToolMode::agentTask);
    for (const QString& name : delegatedTools)
        EXPECT_EQ(run(bare, name, {}), AgentToolExecutionResult::text("call-1", unavailableText(name), true));
    EXPECT_EQ(run(bare, QStringLiteral("github_list_pull_requests"), {}),
              AgentToolExecutionResult::text("call-1", unavailableText("github_list_pull_requests"), true));
}
