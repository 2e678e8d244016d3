#pragma once

#include "support/LoopbackHttpServer.h"
#include "tools/services/ProxyCalendarCodeHostingTools.h"
#include "tools/services/ProxyWebMusicTools.h"
#include "ui/YorbActionToastPresenter.h"

#include "tools/ToolsTestSupport.h"

#include <QJsonDocument>
#include <QTest>

namespace kolvi::test {

// The executor with the proxy's tools, talking to a loopback proxy; the music player is the one
// playerSettings() names (a player nobody runs unless a test says otherwise).
class ProxyToolsTest : public TemporaryHome {
protected:
    using Response = LoopbackHttpServer::Response;

    void SetUp() override
    {
        TemporaryHome::SetUp();
        makeExecutor(server.baseUrl().toString());
    }

    virtual MprisPlayer::Settings playerSettings() const
    {
        return {QStringLiteral("org.mpris.MediaPlayer2.kolvitestnobody"), QStringLiteral("Spotify"), {}};
    }

    // Tools whose proxy lives at baseURL (none: no proxy configured).
    void makeExecutor(const std::optional<QString>& baseURL)
    {
        webMusic = std::make_shared<ProxyWebMusicTools>(ProxyEndpoint(baseURL), MprisPlayer(playerSettings(), clock),
                                                        toasts, clock);
        calendar = std::make_shared<ProxyCalendarCodeHostingTools>(ProxyEndpoint(baseURL), toasts, clock);
        executor = std::make_unique<YorbAgentToolExecutor>(
            YorbAgentToolExecutor::Services{nullptr, nullptr, webMusic, calendar}, clock, log());
        executor->setToolMode(YorbToolMode::agentTask);
        executor->setAuthorizationToken(QStringLiteral("session-token"));
    }

    AgentToolExecutionResult call(const QString& tool, const QJsonObject& input = {})
    {
        return run(*executor, tool, input);
    }

    // Starts a call whose result arrives while the test goes on.
    std::shared_ptr<std::optional<AgentToolExecutionResult>> start(const QString& tool, const QJsonObject& input)
    {
        auto result = std::make_shared<std::optional<AgentToolExecutionResult>>();
        [](QCoro::Task<AgentToolExecutionResult> task, auto out) -> QCoro::Task<void> {
            *out = co_await std::move(task);
        }(executor->execute({QStringLiteral("call-1"), tool, input}, AgentToolApproval::unasked, {}), result);
        return result;
    }

    static QJsonObject json(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

    std::optional<YorbActionToast> toast() { return toasts.state().current(); }

    LoopbackHttpServer server;
    YorbActionToastPresenter toasts{clock, [] {}};
    std::shared_ptr<ProxyWebMusicTools> webMusic;
    std::shared_ptr<ProxyCalendarCodeHostingTools> calendar;
    std::unique_ptr<YorbAgentToolExecutor> executor;
};

} // namespace kolvi::test
