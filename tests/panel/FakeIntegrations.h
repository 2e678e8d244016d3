/*
 * Replaces the service connections with stored values and lists of calls. The operations record
 * their arguments and finish without suspending, and they never touch the published state, so
 * connecting a provider does not make it connected. A test brings about the outcome by calling
 * publish.
 */
#pragma once

#include "companion/services/CompanionIntegrations.h"

#include <QList>
#include <QPair>

namespace kolvi::test {

// Service connections whose state the test sets and whose operations only count and record.
class FakeIntegrations : public CompanionIntegrations {
public:
    QCoro::Task<> refresh() override
    {
        ++refreshes;
        co_return;
    }
    QSet<QString> connectedProviders() const override { return connected; }
    bool isRefreshing() const override { return refreshing; }
    std::optional<QString> connectingProvider() const override { return connecting; }
    std::optional<QString> errorMessage() const override { return error; }
    QCoro::Task<> connectProvider(QString provider, QString path) override
    {
        // The pair keeps the provider first and the path second, in the order of the calls.
        connects.append({provider, path});
        co_return;
    }
    QCoro::Task<> disconnectProvider(QString provider) override
    {
        disconnects.append(provider);
        co_return;
    }

    // Sets the published state and announces it.
    void publish(QSet<QString> nowConnected, std::optional<QString> nowConnecting = std::nullopt,
                 std::optional<QString> nowError = std::nullopt, bool nowRefreshing = false)
    {
        // Each call replaces the whole state: publishing only a set of providers also clears the
        // connecting provider, the error and the refreshing flag. The single signal follows once
        // all four are stored.
        connected = std::move(nowConnected);
        connecting = std::move(nowConnecting);
        error = std::move(nowError);
        refreshing = nowRefreshing;
        emit changed();
    }

    QSet<QString> connected;
    bool refreshing = false;
    std::optional<QString> connecting;
    std::optional<QString> error;
    int refreshes = 0;
    QList<QPair<QString, QString>> connects;
    QStringList disconnects;
};

} // namespace kolvi::test
