#include "panel/PanelHomeContent.h"

#include "companion/CompanionIntegrations.h"
#include "panel/PanelContext.h"
#include "panel/widgets/YorbUpcomingEventsCard.h"
#include "platform/AppConfig.h"
#include "tools/YorbIntegrationsManager.h"
#include "tools/YorbUpcomingEventsLoader.h"

#include <QVBoxLayout>

namespace kolvi {

PanelHomeContent::PanelHomeContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_integrations(context.integrations)
{
    setMinimumHeight(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    const QString proxyBaseURL = AppConfig::value(AppConfig::ProxyBaseURL, QString());
    AuthManager& auth = context.authManager;
    column->addWidget(new YorbUpcomingEventsCard(
        [&auth, proxyBaseURL] { return std::make_unique<YorbUpcomingEventsLoader>(proxyBaseURL, auth); },
        [this] { openConnections(); }, 2));
    column->addStretch(1);
}

void PanelHomeContent::openConnections()
{
    // The panel has no connections page yet: the link starts connecting the calendar itself.
    if (YorbIntegrationsManager* integrations = m_integrations.manager())
        QCoro::connect(integrations->connect(QStringLiteral("google"), QStringLiteral("/oauth/google/start")), this,
                       [] {});
}

} // namespace kolvi
