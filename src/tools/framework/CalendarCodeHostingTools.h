#pragma once

#include "tools/framework/AgentToolExecutionResult.h"
#include "tools/framework/AgentToolSession.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace kolvi {

// The calendar and code-hosting tools, reached through the proxy's integration routes with the
// session's bearer token.
class CalendarCodeHostingTools {
public:
    // What one integration request gives the model.
    struct Reply {
        QString text;
        bool isError = false;
    };

    virtual ~CalendarCodeHostingTools() = default;

    virtual QCoro::Task<AgentToolExecutionResult>
    executeCalendarListEvents(QString toolUseID, QJsonObject input, std::shared_ptr<AgentToolSession> session) = 0;
    virtual QCoro::Task<AgentToolExecutionResult>
    executeCalendarCreateEvent(QString toolUseID, QJsonObject input, std::shared_ptr<AgentToolSession> session) = 0;
    virtual QCoro::Task<AgentToolExecutionResult>
    executeCalendarDeleteEvent(QString toolUseID, QJsonObject input, std::shared_ptr<AgentToolSession> session) = 0;
    virtual QCoro::Task<AgentToolExecutionResult>
    executeGitHubCreateIssue(QString toolUseID, QJsonObject input, std::shared_ptr<AgentToolSession> session) = 0;
    // One request on an integration route (path such as "/integrations/github/list_issues").
    virtual QCoro::Task<Reply> integrationRequest(QString path, QJsonObject body,
                                                  std::shared_ptr<AgentToolSession> session) = 0;
};

} // namespace kolvi
