/*
 * Shows a number in a capsule sized to its digits. sizeHint and paintEvent both use badgeFont and
 * text, so what is measured is what is painted.
 */
#include "panel/kit/CountBadge.h"

#include "glass/PanelColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 2;

} // namespace

CountBadge::CountBadge(qsizetype count, bool darkScheme, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
    , m_darkScheme(darkScheme)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

QString CountBadge::text() const
{
    // Plain digits, whatever the locale.
    return QString::number(m_count);
}

void CountBadge::setCount(qsizetype count)
{
    // An unchanged count costs no layout or repaint.
    if (count == m_count)
        return;
    m_count = count;
    setAccessibleName(text());
    // More digits need more width, as when 99 becomes 100, so the layout has to ask sizeHint
    // again.
    updateGeometry();
    update();
}

QFont CountBadge::badgeFont() const
{
    // Starts from the widget's own font, so the family follows it while size and weight stay
    // fixed.
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize CountBadge::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    // Padding counts on both sides: digits 13.2 wide give 13.2 + 14 = 27.2, rounded up to 28 so
    // they aren't cut.
    return QSize(qCeil(metrics.horizontalAdvance(text()) + 2 * horizontalPadding),
                 qCeil(metrics.height() + 2 * verticalPadding));
}

void CountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, PanelColors::white(0.06));
    painter.setFont(badgeFont());
    painter.setPen(PanelColors::adaptiveTextColor(0.52, m_darkScheme));
    painter.drawText(bounds, Qt::AlignCenter, text());
}

} // namespace kolvi
