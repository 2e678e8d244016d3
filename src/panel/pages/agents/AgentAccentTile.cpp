/*
 * Paints a fixed 30 by 30 rounded square in the accent, with a white symbol drawn over it; the
 * translucent background keeps the corners outside the curve clear of any fill.
 */
#include "panel/pages/agents/AgentAccentTile.h"

#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace kolvi {

AgentAccentTile::AgentAccentTile(const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
}

void AgentAccentTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(tile, m_accent);
    SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("sparkles"), Qt::white, 13);
}

} // namespace kolvi
