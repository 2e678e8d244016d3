/*
 * Declares one class that fulfils four tool interfaces, so a single object can be handed over
 * wherever one of them is asked for. It adds no data members, and its answers depend on the
 * arguments alone. The execute methods end in one private helper; integrationRequest has another
 * result type and answers by itself.
 */
#pragma once

#include "tools/AccessibilityTools.h"
#include "tools/CalendarCodeHostingTools.h"
#include "tools/ScreenInputTools.h"
#include "tools/WebMusicTools.h"

namespace kolvi {

// Stands in for the tool families this build does not carry: every call gets an error result that
// tells the model the tool is not available, so a turn goes on instead of failing.
class UnavailableAgentTools : public ScreenInputTools,
                              public AccessibilityTools,
                              public WebMusicTools,
                              public CalendarCodeHostingTools {
public:
    // Static, so the sentence can be had without an object; "bash" gives "The 'bash' tool is not
    // available on this computer."
    static QString unavailableText(const QString& toolName);

    // The session is there to match the interface; the implementation leaves it unnamed and
    // unused.
    QCoro::Task<AgentToolExecutionResult> executeTakeScreenshot(QString toolUseID,
                                                                std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeComputer(QString toolUseID, QJsonObject input,
                                                          std::shared_ptr<AgentToolSession> session) override;

    QCoro::Task<AgentToolExecutionResult> executeGetUI(QString toolUseID, QJsonObject input,
                                                       std::shared_ptr<AgentToolSession> session) override;
    // The two ax methods take no session, unlike the other overrides, and must stay so to match
    // the interface.
    QCoro::Task<AgentToolExecutionResult> executeAXClick(QString toolUseID, QJsonObject input) override;
    QCoro::Task<AgentToolExecutionResult> executeAXType(QString toolUseID, QJsonObject input) override;

    QCoro::Task<AgentToolExecutionResult> executeWebSearch(QString toolUseID, QJsonObject input,
                                                           std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeSpotifyPlay(QString toolUseID, QJsonObject input,
                                                             std::shared_ptr<AgentToolSession> session) override;

    QCoro::Task<AgentToolExecutionResult> executeCalendarListEvents(QString toolUseID, QJsonObject input,
                                                                    std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeCalendarCreateEvent(QString toolUseID, QJsonObject input,
                                                                     std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeCalendarDeleteEvent(QString toolUseID, QJsonObject input,
                                                                     std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeGitHubCreateIssue(QString toolUseID, QJsonObject input,
                                                                   std::shared_ptr<AgentToolSession> session) override;
    // Gets a route instead of a tool name, so the name in the message is put together from the
    // last two segments. The body and session are ignored.
    QCoro::Task<Reply> integrationRequest(QString path, QJsonObject body,
                                          std::shared_ptr<AgentToolSession> session) override;

private:
    // Static, so the coroutine holds no pointer to this object and its task does not depend on the
    // object staying alive.
    static QCoro::Task<AgentToolExecutionResult> unavailable(QString toolUseID, QString toolName);
};

} // namespace kolvi
