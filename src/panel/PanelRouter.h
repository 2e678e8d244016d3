#pragma once

#include "panel/PanelContext.h"
#include "panel/PanelPage.h"
#include "panel/PanelPageId.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kolvi {

// The page column of the panel: shows one page at a time, built anew from the panel's context
// each time it is shown. It keeps which page is current even while no page is built.
class PanelRouter : public QWidget {
    Q_OBJECT
public:
    // The context's calls are this router's own: whatever they held is replaced.
    explicit PanelRouter(PanelContext context, QWidget* parent = nullptr);
    ~PanelRouter() override;

    PanelPageId currentPage() const { return m_current; }
    // The page on show; none before the first showPage and after dropPage.
    PanelPage* page() const { return m_page; }

    // Shows page, built anew; asking for the page already on show changes nothing.
    void showPage(PanelPageId page);
    // Lets go of the page on show (behind a gate, say) and keeps it current: the next showPage builds it again.
    void dropPage();
    // Makes page the current one without building it (behind a gate): the next showPage builds it.
    void setCurrentPage(PanelPageId page);

signals:
    void currentPageChanged(PanelPageId page);
    // Another page is on show, or the page asked: the panel fits itself again.
    void fitRequested();

private:
    PanelContext m_context;
    PanelPageId m_current = PanelPageId::home;
    QPointer<PanelPage> m_page;
    // Pages left but not yet deleted: they go with the router at the latest, never outlive the
    // context they were built from.
    QList<QPointer<PanelPage>> m_leaving;
    QVBoxLayout* m_layout;
};

} // namespace kolvi
