/*
 * Lays out a bare page column whose header carries a title, and whose back signal calls the
 * context's showPage with the home page.
 */
#include "panel/EmptyPanelPage.h"

#include "panel/PanelContext.h"
#include "panel/kit/PanelPageHeader.h"
#include "ui/PlainButton.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

EmptyPanelPage::EmptyPanelPage(const QString& title, const PanelContext& context, QWidget* parent) : PanelPage(parent)
{
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(16);

    auto* header = new PanelPageHeader(title, {});
    header->backButton()->setObjectName(QStringLiteral("backButton"));
    header->titleLabel()->setObjectName(QStringLiteral("pageTitle"));
    // The handler keeps its own copy of showPage, so it doesn't need context to outlive the
    // constructor.
    connect(header, &PanelPageHeader::backClicked, this,
            [showPage = context.showPage] { showPage(PanelPageId::home); });
    column->addWidget(header);
    column->addStretch(1);
}

} // namespace kolvi
