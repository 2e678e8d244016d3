#pragma once

#include <QString>
#include <QVariantMap>

namespace kolvi {

class AnalyticsClient;

// Where the companion sends its usage events; fire and forget.
class CompanionAnalytics {
public:
    virtual ~CompanionAnalytics() = default;
    virtual void send(const QString& event, const QVariantMap& properties = {}) = 0;
};

// The program's product-analytics client.
class AnalyticsClientEvents : public CompanionAnalytics {
public:
    explicit AnalyticsClientEvents(AnalyticsClient& client) : m_client(client) { }
    void send(const QString& event, const QVariantMap& properties = {}) override;

private:
    AnalyticsClient& m_client;
};

} // namespace kolvi
