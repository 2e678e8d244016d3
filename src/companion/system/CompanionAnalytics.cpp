/*
 * Forwards usage events unchanged to the analytics client, which must outlive this object.
 */
#include "companion/system/CompanionAnalytics.h"

#include "core/AnalyticsClient.h"

namespace kolvi {

void AnalyticsClientEvents::send(const QString& event, const QVariantMap& properties)
{
    m_client.capture(event, properties);
}

} // namespace kolvi
