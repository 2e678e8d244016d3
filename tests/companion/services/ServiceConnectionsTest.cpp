/*
 * Checks that ServiceConnections passes the state and the actions of the YorbIntegrationsManager
 * it owns on to the companion. The ProxyTest fixture provides the local server, the sign-in and
 * the clock; each test sets up the server's answer first and then drives the asynchronous call to
 * its end with run(). The first test counts change signals, the second works through the
 * CompanionIntegrations interface alone.
 */
#include "companion/services/ServiceConnections.h"

#include "tools/ProxyTestSupport.h"
#include "tools/RecordingUrlOpener.h"
#include "tools/services/YorbIntegrationsManager.h"

#include <QSignalSpy>

namespace kolvi::test {
namespace {

using ServiceConnectionsTest = ProxyTest;

TEST_F(ServiceConnectionsTest, TheCompanionHearsEveryChangeOfTheConnections)
{
    RecordingUrlOpener opener;
    ServiceConnections connections(
        std::make_unique<YorbIntegrationsManager>(baseURL(), authManager, opener, clock, log));
    proxy.route("POST", YorbIntegrationsManager::statusPath,
                LoopbackHttpServer::Response::json(200, R"({"connected":[{"provider":"github"}]})"));
    // The spy records only signals sent after it is attached, so it has to exist before refresh()
    // starts.
    QSignalSpy changed(&connections, &CompanionIntegrations::changed);

    ASSERT_TRUE(run(connections.refresh()));

    ASSERT_NE(connections.manager(), nullptr);
    EXPECT_EQ(connections.manager()->connectedProviderList(), QStringList{QStringLiteral("github")});
    // Refreshing began, the services arrived, refreshing ended.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ServiceConnectionsTest, ThePanelReadsAndChangesTheConnectionsThroughIt)
{
    RecordingUrlOpener opener;
    ServiceConnections connections(
        std::make_unique<YorbIntegrationsManager>(baseURL(), authManager, opener, clock, log));
    // From here on all calls go through the base class, so the test sees no more than a user of
    // the interface would.
    CompanionIntegrations& panelView = connections;
    const QString github = QStringLiteral("github");
    proxy.route("POST", YorbIntegrationsManager::statusPath,
                LoopbackHttpServer::Response::json(200, R"({"connected":[{"provider":"github"}]})"));
    ASSERT_TRUE(run(panelView.refresh()));
    EXPECT_EQ(panelView.connectedProviders(), QSet<QString>{github});
    EXPECT_FALSE(panelView.isRefreshing());

    proxy.route("POST", QStringLiteral("/oauth/google/start"), LoopbackHttpServer::Response::json(403, "{}"));
    // The call itself completes although the server answers 403; the refusal shows only in the
    // error message.
    ASSERT_TRUE(run(panelView.connectProvider(QStringLiteral("google"), QStringLiteral("/oauth/google/start"))));
    EXPECT_EQ(panelView.errorMessage(), QStringLiteral("Couldn't start the connection. Please try again."));
    // A failed start must clear this, or the provider would go on looking as if it were
    // connecting.
    EXPECT_EQ(panelView.connectingProvider(), std::nullopt);

    proxy.route("POST", YorbIntegrationsManager::disconnectPath, LoopbackHttpServer::Response::json(200, "{}"));
    ASSERT_TRUE(run(panelView.disconnectProvider(github)));
    // The only status answer set up still lists github, so the empty set must come from the
    // disconnect itself and not from a new status request.
    EXPECT_TRUE(panelView.connectedProviders().isEmpty());
    EXPECT_EQ(proxy.requestsTo(YorbIntegrationsManager::disconnectPath).size(), 1);
}

} // namespace
} // namespace kolvi::test
