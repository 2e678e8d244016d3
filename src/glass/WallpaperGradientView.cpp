/*
 * Fills a widget with the tint's colours as evenly spaced stops from left to right. A colour
 * change only schedules a repaint, and paintEvent fetches the current colours and hands them to
 * the static paint, which other code can use on its own painter.
 */
#include "glass/WallpaperGradientView.h"

#include "glass/KolviWallpaperTint.h"

#include <QLinearGradient>

namespace kolvi {

WallpaperGradientView::WallpaperGradientView(KolviWallpaperTint& wallpaperTint, qreal intensity,
                                             QPainter::CompositionMode blend, QWidget* parent)
    : QWidget(parent)
    , m_tint(&wallpaperTint)
    , m_intensity(intensity)
    , m_blend(blend)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&wallpaperTint, &KolviWallpaperTint::sampledColorsChanged, this, qOverload<>(&QWidget::update));
}

void WallpaperGradientView::paint(QPainter& painter, const QRectF& rect, const QList<QColor>& colors, qreal intensity,
                                  QPainter::CompositionMode blend)
{
    if (colors.isEmpty())
        return;
    QLinearGradient gradient(rect.left(), rect.center().y(), rect.right(), rect.center().y());
    // Five colours land at 0, 0.25, 0.5, 0.75 and 1. For a single colour the divisor is held at 1,
    // which avoids 0 / 0.
    const qreal last = std::max<qsizetype>(colors.size() - 1, 1);
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(i / last, colors[i]);
    painter.save();
    painter.setCompositionMode(blend);
    // Multiplied, not set, so a fade already on the painter carries through: 0.5 at intensity 0.4
    // gives 0.2.
    painter.setOpacity(painter.opacity() * intensity);
    painter.fillRect(rect, gradient);
    painter.restore();
}

void WallpaperGradientView::paintEvent(QPaintEvent*)
{
    // The pointer turns null if the tint is destroyed before the view.
    if (!m_tint)
        return;
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_tint->sampledColors(), m_intensity, m_blend);
}

} // namespace kolvi
