#include "panel/EmptyPanelPage.h"

#include "panel/PanelContext.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

QLabel* inkLabel(const QString& text, int pixelSize, QFont::Weight weight, qreal opacity)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(248, 248, 248, %1); background: transparent;").arg(opacity));
    return label;
}

} // namespace

EmptyPanelPage::EmptyPanelPage(const QString& title, const PanelContext& context, QWidget* parent) : PanelPage(parent)
{
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(16);

    auto* back = new PlainButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QStringLiteral("Back to Home"));
    auto* backLabel = new QHBoxLayout(back);
    backLabel->setContentsMargins(0, 0, 0, 0);
    backLabel->addWidget(inkLabel(QStringLiteral("‹ Home"), 12, QFont::Medium, 0.52));
    back->adoptLabelWidgets();
    connect(back, &PlainButton::clicked, this, [showPage = context.showPage] { showPage(PanelPageId::home); });
    column->addWidget(back, 0, Qt::AlignLeft);

    QLabel* heading = inkLabel(title, 14, QFont::DemiBold, 1.0);
    heading->setObjectName(QStringLiteral("pageTitle"));
    column->addWidget(heading);
    column->addStretch(1);
}

} // namespace kolvi
