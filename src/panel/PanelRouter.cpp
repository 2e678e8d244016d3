/*
 * Swaps the panel's pages. showPage lets go of the old page through setCurrentPage, builds the new
 * one from the shared context and asks the panel to fit again. A page that is left is unparented
 * and deleted from the event loop, so m_leaving tracks it until then.
 */
#include "panel/PanelRouter.h"

#include "panel/PanelPage.h"
#include "panel/PanelPages.h"

#include <QVBoxLayout>

#include <utility>

namespace kolvi {

PanelRouter::PanelRouter(PanelContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_context.showPage = [this](PanelPageId page) { showPage(page); };
    m_context.postPanelResize = [this] { emit fitRequested(); };
}

PanelRouter::~PanelRouter()
{
    // These pages have no parent, so Qt's child cleanup would miss them. Entries already deleted
    // read as null, and deleting null does nothing.
    for (const QPointer<PanelPage>& page : std::as_const(m_leaving))
        delete page.data();
}

void PanelRouter::showPage(PanelPageId page)
{
    if (m_page && page == m_current)
        return;
    setCurrentPage(page);
    m_page = PanelPages::make(page, m_context);
    m_layout->addWidget(m_page);
    m_page->show();
    emit fitRequested();
}

void PanelRouter::setCurrentPage(PanelPageId page)
{
    dropPage();
    // Listeners already find the new page in m_current, but no page is built yet.
    if (std::exchange(m_current, page) != page)
        emit currentPageChanged(page);
}

void PanelRouter::dropPage()
{
    if (!m_page)
        return;
    m_layout->removeWidget(m_page);
    m_page->hide();
    m_page->setParent(nullptr);
    // Later, since the page may be the sender of the click that leaves it.
    m_page->deleteLater();
    m_leaving.removeAll(nullptr);
    m_leaving.append(m_page);
    m_page = nullptr;
}

} // namespace kolvi
