/*
 * Holds one page at a time, the dashboard or the setup page, and swaps it when the answer of
 * showsDashboard changes. The permission signal and the onboarding setting both lead to choose(),
 * which also builds the first page. A swap builds a new page from the same context; the old one
 * isn't kept for later.
 */
#include "panel/pages/home/PanelHomeContent.h"

#include "core/Settings.h"
#include "panel/PanelHomeState.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/pages/home/PanelDashboardContent.h"
#include "panel/pages/setup/PanelSetupContent.h"

#include <QVBoxLayout>

namespace kolvi {

PanelHomeContent::PanelHomeContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_context(context)
    , m_layout(PageOpening::open(this, context, nullptr))
{
    connect(&m_context.home, &PanelHomeState::permissionsChanged, this, &PanelHomeContent::choose);
    m_context.settings.watch(Settings::hasCompletedOnboarding, this, [this](bool) { choose(); });
    choose();
}

void PanelHomeContent::choose()
{
    const bool dashboard = showsDashboard(m_context.settings.value(Settings::hasCompletedOnboarding),
                                          m_context.home.allPermissionsGranted());
    // Keeps the current page while the choice stays the same: one permission granted with others
    // still lacking gives false again, and the setup page isn't rebuilt.
    if (m_content && dashboard == m_showsDashboard)
        return;
    m_showsDashboard = dashboard;
    // Noted before m_content is reassigned: the first page posts no resize, a swap does.
    const bool replacing = m_content;
    if (m_content) {
        // The page on its way out follows the changes that replaced it no further.
        QObject::disconnect(&m_context.home, nullptr, m_content, nullptr);
        QObject::disconnect(&m_context.settings, nullptr, m_content, nullptr);
        // The page may be the sender of the press that changed the choice.
        PageChrome::discard(m_content);
    }
    m_content = dashboard ? static_cast<PanelPage*>(new PanelDashboardContent(m_context))
                          : static_cast<PanelPage*>(new PanelSetupContent(m_context));
    m_layout->addWidget(m_content);
    m_content->show();
    if (replacing)
        m_context.postPanelResize();
}

} // namespace kolvi
