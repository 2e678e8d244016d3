/*
 * Renders the icon at the screen's pixel density, recolours it with the panel ink and draws it
 * over the widget, anew at each paint.
 */
#include "panel/pages/home/MenuBarIconView.h"

#include "glass/PanelColors.h"

#include <QIcon>
#include <QPainter>

namespace kolvi {

namespace {

constexpr int side = 18;

} // namespace

MenuBarIconView::MenuBarIconView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Kolvi"));
    setFixedSize(side, side);
}

void MenuBarIconView::paintEvent(QPaintEvent*)
{
    // Only the icon's shape counts: it is filled with the ink.
    QImage shape = QIcon(QStringLiteral(":/icons/YorbMenuBarIcon.svg"))
                       .pixmap(QSize(side, side), devicePixelRatioF())
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&shape);
    // SourceIn keeps the alpha already in the image and replaces its colour, so smooth edges
    // survive the tint.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shape.rect(), PanelColors::adaptiveTextColor(1.0));
    // Painting on the image has to be finished before the image is drawn elsewhere.
    tint.end();
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), shape);
}

} // namespace kolvi
