/*
 * Redraws its source view enlarged and brightened. setLook stores the look and turns the effect on
 * or off; draw then takes the view as a pixmap, lightens a copy if needed and paints it scaled.
 * boundingRectFor must cover what draw paints, so both work from the same scale.
 */
#include "panel/kit/HoverLiftEffect.h"

#include <QPainter>

namespace kolvi {

HoverLiftEffect::HoverLiftEffect(QObject* parent) : QGraphicsEffect(parent)
{
    // Off while it changes nothing: a view drawn through it inside a fading list (another effect)
    // would be drawn out of place.
    setEnabled(false);
}

void HoverLiftEffect::setLook(qreal scale, qreal brightness)
{
    // Brightness rests at 0, where a fuzzy comparison is useless, so both sides are moved up by 1.
    if (qFuzzyCompare(scale, m_scale) && qFuzzyCompare(brightness + 1, m_brightness + 1))
        return;
    m_scale = scale;
    m_brightness = brightness;
    setEnabled(!qFuzzyCompare(m_scale, 1) || m_brightness > 0);
    updateBoundingRect();
    update();
}

QRectF HoverLiftEffect::boundingRectFor(const QRectF& rect) const
{
    // At scale 1.1 a view 40 px wide gains 2 px on each side; a scale below 1 adds nothing.
    const qreal grow = std::max<qreal>(0, m_scale - 1);
    return rect.adjusted(-rect.width() * grow / 2, -rect.height() * grow / 2, rect.width() * grow / 2,
                         rect.height() * grow / 2);
}

void HoverLiftEffect::draw(QPainter* painter)
{
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull())
        return;
    if (m_brightness > 0) {
        // Brightness adds to each colour channel in proportion to the pixel's coverage.
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // SourceIn turns the copy into white weighted by each pixel's alpha: at brightness 0.1 an
        // opaque pixel gains about 26 of 255 per channel, a fully transparent one nothing.
        QImage lift = image;
        {
            QPainter tint(&lift);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(lift.rect(), QColor::fromRgbF(1, 1, 1, std::min<qreal>(1, m_brightness)));
        }
        QPainter add(&image);
        add.setCompositionMode(QPainter::CompositionMode_Plus);
        add.drawImage(0, 0, lift);
        add.end();
        pixmap = QPixmap::fromImage(image);
    }
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF centre = bounds.center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace kolvi
