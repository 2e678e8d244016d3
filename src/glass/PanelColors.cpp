/*
 * Works out the fills of the panel glass and its rail, and the ink drawn on them, from constants
 * and arguments alone, with no stored state. The rail's gradients take absolute positions from the
 * rectangle passed in, so they must be built again when it moves or changes size.
 */
#include "glass/PanelColors.h"

#include "glass/ColorAlpha.h"

#include <algorithm>

namespace kolvi {

namespace {

QLinearGradient leadingToTrailing(const QRectF& rect, const QGradientStops& stops)
{
    QLinearGradient gradient(rect.left(), rect.center().y(), rect.right(), rect.center().y());
    gradient.setStops(stops);
    return gradient;
}

} // namespace

QColor PanelColors::panelGlassTint()
{
    return QColor::fromRgbF(0.03f, 0.04f, 0.07f, 0.55f);
}

QColor PanelColors::panelFallbackTint()
{
    return QColor::fromRgbF(0.11f, 0.12f, 0.145f, 0.5f);
}

QColor PanelColors::panelDarkVeil(qreal lightestBehind)
{
    // 0.58 is what the veil passes over a dark desktop. For a tone of 0.6 the clarity is 0.5 and
    // the opacity 1 - 0.58 × 0.5 = 0.71; the light coming through, 0.6 × 0.29, equals 0.3 × 0.58.
    return withAlpha(Qt::black, 1 - (1 - 0.42) * glassClarity(lightestBehind));
}

qreal PanelColors::glassClarity(qreal lightestBehind)
{
    // The first case also takes 0, so the division never meets it.
    return lightestBehind <= clearDesktopTone ? 1 : clearDesktopTone / lightestBehind;
}

QColor PanelColors::panelRimStroke()
{
    return white(0.1);
}

QColor PanelColors::railBaseColor()
{
    return QColor::fromRgbF(0.03f, 0.04f, 0.07f, 1);
}

QLinearGradient PanelColors::railTintGradient(const QRectF& rect)
{
    const QColor base = railBaseColor();
    return leadingToTrailing(rect,
                             {{0, withAlpha(base, 0.58)}, {0.45, withAlpha(base, 0.45)}, {1, withAlpha(base, 0.36)}});
}

QLinearGradient PanelColors::railShadeGradient(const QRectF& rect)
{
    return leadingToTrailing(
        rect, {{0, withAlpha(Qt::black, 0.57)}, {0.45, withAlpha(Qt::black, 0.44)}, {1, withAlpha(Qt::black, 0.35)}});
}

QGradientStops PanelColors::railGlowStops()
{
    return {{0, Qt::white}, {0.55, white(0.55)}, {1, Qt::transparent}};
}

QList<QRadialGradient> PanelColors::railGlowMasks(const QRectF& rect)
{
    // The radius is fixed and does not grow with rect: the 0.55 stop lies 165 from the corner,
    // whatever the rail's size.
    QRadialGradient bottomLeading(rect.bottomLeft(), 300);
    bottomLeading.setStops(railGlowStops());
    QRadialGradient topTrailing(rect.topRight(), 300);
    topTrailing.setStops(railGlowStops());
    return {bottomLeading, topTrailing};
}

QRadialGradient PanelColors::railCornerGlow(const QRectF& rect)
{
    QRadialGradient glow(rect.bottomLeft(), 150);
    glow.setStops({{0, Qt::white}, {0.55, white(0.4)}, {1, Qt::transparent}});
    return glow;
}

QColor PanelColors::railRimStroke()
{
    return white(0.26);
}

QColor PanelColors::adaptiveTextColor(qreal opacity, bool darkScheme)
{
    const int grey = darkScheme ? 248 : 8;
    // Only the lower end is bounded: 0.52 becomes 0.6, while 0.75 stays as it is.
    return withAlpha(QColor(grey, grey, grey), std::max(opacity, faintestInk));
}

QColor PanelColors::white(qreal opacity)
{
    return withAlpha(Qt::white, opacity);
}

} // namespace kolvi
