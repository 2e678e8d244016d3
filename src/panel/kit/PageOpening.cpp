/*
 * Sets a page's width, and its height where one is given, then lays the page out as one column
 * without margins or spacing. The header and the optional subtitle go in first, and the caller
 * adds the rest of the page to the returned column. The header's two signals are connected to the
 * page's own actions, or to defaults taken from the context.
 */
#include "panel/kit/PageOpening.h"

#include "panel/PanelContext.h"
#include "panel/PanelPage.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelPageHeader.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

QVBoxLayout* PageOpening::open(QWidget* page, const PanelContext& context, PanelPageHeader* header, Options options)
{
    if (options.height)
        page->setFixedSize(PanelPage::columnWidth, *options.height);
    else
        page->setFixedWidth(PanelPage::columnWidth);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A page without a header gets the bare column: no action is connected and a subtitle in the
    // options is not shown.
    if (!header)
        return column;

    // The default captures a copy of showPage, so a later click does not depend on the context
    // reference passed in here.
    if (!options.back)
        options.back = [showPage = context.showPage] { showPage(PanelPageId::home); };
    if (!options.close)
        options.close = context.dismissPanel;
    // With page as the receiver, both connections end when the page is destroyed.
    QObject::connect(header, &PanelPageHeader::backClicked, page, options.back);
    QObject::connect(header, &PanelPageHeader::closeClicked, page, options.close);
    column->addWidget(header);
    if (!options.subtitle.isEmpty()) {
        QLabel* subtitle = PageChrome::text(options.subtitle, 11.5, QFont::Normal, 0.52);
        subtitle->setContentsMargins(16, 0, 16, 10);
        column->addWidget(subtitle);
    }
    return column;
}

QVBoxLayout* PageOpening::open(QWidget* page, const PanelContext& context, PanelPageHeader* header)
{
    return open(page, context, header, {});
}

} // namespace kolvi
