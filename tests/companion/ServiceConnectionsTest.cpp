/*
 * Refreshes a ServiceConnections against a loopback proxy and checks that the manager it was built
 * around then lists the provider, and that the progress came out through
 * CompanionIntegrations::changed.
 */
#include "companion/ServiceConnections.h"

#include "tools/ProxyTestSupport.h"
#include "tools/RecordingUrlOpener.h"
#include "tools/YorbIntegrationsManager.h"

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
    // Attached before the refresh, because a spy counts only signals emitted after it exists and
    // the first comes when refreshing begins.
    QSignalSpy changed(&connections, &CompanionIntegrations::changed);

    ASSERT_TRUE(run(connections.refresh()));

    ASSERT_NE(connections.manager(), nullptr);
    EXPECT_EQ(connections.manager()->connectedProviderList(), QStringList{QStringLiteral("github")});
    // Refreshing began, the services arrived, refreshing ended.
    EXPECT_EQ(changed.count(), 3);
}

} // namespace
} // namespace kolvi::test
