#pragma once

#include "core/ProxyEndpoint.h"
#include "platform/HttpClient.h"
#include "tools/framework/CalendarCodeHostingTools.h"

#include <memory>

namespace kolvi {

class YorbActionToastPresenter;

// The calendar and code-hosting tools: each checks the model's input, posts the members it knows to
// an integration route of the proxy and hands the proxy's answer to the model as it came. Any 2xx
// answer is a success; 409 means the service isn't connected. A call in flight keeps the tools alive.
class ProxyCalendarCodeHostingTools : public CalendarCodeHostingTools,
                                      public std::enable_shared_from_this<ProxyCalendarCodeHostingTools> {
public:
    // The range of events the model is told it may ask for.
    static constexpr int minEvents = 1;
    static constexpr int maxEvents = 50;

    static const QString notConnectedText;

    ProxyCalendarCodeHostingTools(ProxyEndpoint endpoint, YorbActionToastPresenter& toasts, Clock& clock);

    QCoro::Task<AgentToolExecutionResult> executeCalendarListEvents(QString toolUseID, QJsonObject input,
                                                                    std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult>
    executeCalendarCreateEvent(QString toolUseID, QJsonObject input,
                               std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult>
    executeCalendarDeleteEvent(QString toolUseID, QJsonObject input,
                               std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeGitHubCreateIssue(QString toolUseID, QJsonObject input,
                                                                   std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<Reply> integrationRequest(QString path, QJsonObject body,
                                          std::shared_ptr<AgentToolSession> session) override;

private:
    // Posts body to path and, when the answer is a success, shows the toast.
    QCoro::Task<AgentToolExecutionResult> post(QString toolUseID, QString path, QJsonObject body,
                                               std::shared_ptr<AgentToolSession> session,
                                               std::function<void()> onSuccess = {});

    ProxyEndpoint m_endpoint;
    YorbActionToastPresenter& m_toasts;
    HttpClient m_http;
};

} // namespace kolvi
