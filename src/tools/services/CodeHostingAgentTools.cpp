/*
 * Gives the agent three GitHub tools: two that read a list and one that opens an issue. The lists
 * share one class and differ just in a Description, whose route goes straight to the family's
 * integrationRequest with an empty body. Creating an issue takes input, so it has a class of its
 * own and hands over to executeGitHubCreateIssue, which checks that input. All three tools hold
 * the same shared family object, passed in through registerIn.
 */
#include "tools/services/CodeHostingAgentTools.h"

#include "tools/framework/FamilyAgentTool.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"

namespace kolvi {

namespace {

// A list of the user's own items, read from one integration route; the call's input is not used.
class GitHubListTool : public FamilyAgentTool<CalendarCodeHostingTools> {
public:
    // What tells one list tool from another. The four members have the same type and are filled by
    // position, so swapping two values in listIssues or listPullRequests still compiles.
    struct Description {
        QString name;
        QString text;
        QString stepSummary;
        QString route;
    };

    // The family pointer is shared with the other tools, while the description belongs to this
    // tool alone.
    GitHubListTool(std::shared_ptr<CalendarCodeHostingTools> family, Description description)
        : FamilyAgentTool(std::move(family))
        , m_description(std::move(description))
    {
    }

    QString name() const override { return m_description.name; }
    QJsonObject definition() const override { return ToolDefinition(m_description.name, m_description.text).build(); }
    AgentToolModes modes() const override { return AgentToolModes::reading(); }
    QString stepSummary(const QJsonObject&) const override { return m_description.stepSummary; }

protected:
    // The route and the session go to integrationRequest when the call is made. Once the answer is
    // back, just context and reply are read, and both live in the coroutine's own frame.
    QCoro::Task<AgentToolExecutionResult> run(CalendarCodeHostingTools& family, AgentToolContext context) override
    {
        // These routes take an empty body.
        const CalendarCodeHostingTools::Reply reply =
            co_await family.integrationRequest(m_description.route, QJsonObject(), context.session);
        // The reply's error flag travels with its text, so an account that isn't connected reaches
        // the model as an error with advice on what to tell the user.
        co_return AgentToolExecutionResult::text(context.toolUseID, reply.text, reply.isError);
    }

private:
    Description m_description;
};

// The name here is both what the model calls and what name() reports, since GitHubListTool uses
// the same member for both.
GitHubListTool::Description listIssues()
{
    return {QStringLiteral("github_list_issues"),
            QStringLiteral("List the open GitHub issues assigned to the user, across all their repositories. Use for "
                           "\"what issues are assigned to me\", \"what's on my plate on GitHub\", \"any open issues "
                           "for me\". Reads the user's CONNECTED GitHub account; if not connected, the call returns an "
                           "error telling you to ask them to connect it in Kolvi."),
            QStringLiteral("check your GitHub issues"), QStringLiteral("/integrations/github/list_issues")};
}

GitHubListTool::Description listPullRequests()
{
    return {QStringLiteral("github_list_pull_requests"),
            QStringLiteral("List the open GitHub pull requests authored by the user, across all repositories. Use "
                           "for \"what PRs do I have open\", \"my open pull requests\". Reads the user's CONNECTED "
                           "GitHub account."),
            QStringLiteral("check your GitHub pull requests"),
            QStringLiteral("/integrations/github/list_pull_requests")};
}

class GitHubCreateIssueTool : public FamilyAgentTool<CalendarCodeHostingTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("github_create_issue"); }

    QJsonObject definition() const override
    {
        // The required members are the three that executeGitHubCreateIssue refuses to go without.
        // Keep the two lists in step: the schema informs the model, but the check there is what
        // stops an incomplete call.
        return ToolDefinition(QStringLiteral("github_create_issue"),
                              QStringLiteral("Open a new GitHub issue in a repository. Use for \"file an issue\", "
                                             "\"open a bug on <repo>\", \"create an issue in <owner>/<repo>\". You "
                                             "must know the owner and repo; if the user only gives a repo name, ask "
                                             "which owner/org, or infer it if obvious from context. Writes to the "
                                             "user's CONNECTED GitHub account."))
            .string(QStringLiteral("owner"),
                    QStringLiteral("Repository owner — the user or organization, e.g. \"Kolvi-io\""))
            .string(QStringLiteral("repo"), QStringLiteral("Repository name, e.g. \"Yorb\""))
            .string(QStringLiteral("title"), QStringLiteral("Issue title"))
            .string(QStringLiteral("body"), QStringLiteral("Optional issue body / description (Markdown allowed)."))
            .required({QStringLiteral("owner"), QStringLiteral("repo"), QStringLiteral("title")})
            .build();
    }

    // Opening an issue changes the user's account, so this tool is declared as acting where the
    // lists are reading.
    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        // A repo of "demo" reads "open an issue in demo"; the last argument stands in when the
        // input gives no repo.
        return QStringLiteral("open an issue in ")
            + StepSummaryText::textOr(input, QStringLiteral("repo"), QStringLiteral("GitHub"));
    }

protected:
    QCoro::Task<AgentToolExecutionResult> run(CalendarCodeHostingTools& family, AgentToolContext context) override
    {
        // Passes the family's task on without awaiting it, so this method is not a coroutine and
        // keeps no frame of its own.
        return family.executeGitHubCreateIssue(context.toolUseID, context.input, context.session);
    }
};

} // namespace

void CodeHostingAgentTools::registerIn(AgentToolRegistry& registry,
                                       const std::shared_ptr<CalendarCodeHostingTools>& family)
{
    registry.add(std::make_unique<GitHubListTool>(family, listIssues()));
    registry.add(std::make_unique<GitHubListTool>(family, listPullRequests()));
    registry.add(std::make_unique<GitHubCreateIssueTool>(family));
}

} // namespace kolvi
