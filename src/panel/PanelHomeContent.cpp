/*
 * Builds a home page that holds one calendar card, which is handed a factory for its event loader
 * and a callback to the connections page.
 */
#include "panel/PanelHomeContent.h"

#include "panel/PanelContext.h"
#include "panel/widgets/YorbUpcomingEventsCard.h"
#include "platform/AppConfig.h"
#include "tools/YorbUpcomingEventsLoader.h"

#include <QVBoxLayout>

namespace kolvi {

PanelHomeContent::PanelHomeContent(const PanelContext& context, QWidget* parent) : PanelPage(parent)
{
    setMinimumHeight(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    const QString proxyBaseURL = AppConfig::value(AppConfig::ProxyBaseURL, QString());
    // The factory below captures the manager by reference, not the context, so it doesn't depend
    // on the context struct outliving this constructor.
    AuthManager& auth = context.authManager;
    column->addWidget(new YorbUpcomingEventsCard(
        [&auth, proxyBaseURL] { return std::make_unique<YorbUpcomingEventsLoader>(proxyBaseURL, auth); },
        [showPage = context.showPage] { showPage(PanelPageId::connections); }, 2));
    column->addStretch(1);
}

} // namespace kolvi
