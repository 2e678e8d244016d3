/*
 * Paints a fixed-size rounded square with a diagonal gradient and two centred lines of text.
 * setDate stores the strings as given and asks for a repaint, and paintEvent lays them out afresh
 * from the font metrics. The words are chosen by the caller; nothing here reads a clock.
 */
#include "panel/widgets/UpcomingDateTile.h"

#include "glass/ColorAlpha.h"
#include "ui/PixelFont.h"
#include "ui/YorbPalette.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

constexpr qreal side = 44;
constexpr qreal cornerRadius = 11;

} // namespace

UpcomingDateTile::UpcomingDateTile(QWidget* parent) : QWidget(parent)
{
    setFixedSize(int(side), int(side));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(withAlpha(YorbPalette::violet(), 0.35f));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    // The widget takes ownership of the effect, which casts its shadow from the painted pixels and
    // so follows the rounded corners.
    setGraphicsEffect(shadow);
}

void UpcomingDateTile::setDate(const QString& month, const QString& day)
{
    // Callers may set the date as often as they like; an unchanged one costs no repaint.
    if (month == m_month && day == m_day)
        return;
    m_month = month;
    m_day = day;
    update();
}

void UpcomingDateTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
    fill.setColorAt(0, YorbPalette::violet());
    fill.setColorAt(1, YorbPalette::pink());
    QPainterPath tile;
    tile.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(tile, fill);

    const QFont monthFont = pixelFont(9, QFont::Bold);
    const QFont dayFont = pixelFont(18, QFont::Bold);
    const qreal monthHeight = QFontMetricsF(monthFont).height();
    const qreal dayHeight = QFontMetricsF(dayFont).height();
    // Centres the two lines as one block. With heights of 11 and 21, 12 pixels are left over, so
    // the month starts at 6 and the day at 17.
    const qreal top = (side - monthHeight - dayHeight) / 2;
    painter.setFont(monthFont);
    painter.setPen(withAlpha(YorbPalette::white(), 0.85f));
    painter.drawText(QRectF(0, top, side, monthHeight), Qt::AlignCenter, m_month);
    painter.setFont(dayFont);
    painter.setPen(YorbPalette::white());
    painter.drawText(QRectF(0, top + monthHeight, side, dayHeight), Qt::AlignCenter, m_day);
}

} // namespace kolvi
