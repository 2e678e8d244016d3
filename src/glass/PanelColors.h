#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRadialGradient>
#include <QRectF>

namespace kolvi {

// The named colours and gradients of the panel glass and its navigation rail, and the panel ink with
// which every panel view draws its text and symbols. Gradients run across the rectangle they fill.
class PanelColors {
public:
    static QColor panelGlassTint();
    static QColor panelFallbackTint();
    static QColor panelDarkVeil();
    static QColor panelRimStroke();

    static QColor railBaseColor();
    // Leading to trailing edge of rect.
    static QLinearGradient railTintGradient(const QRectF& rect);
    static QLinearGradient railShadeGradient(const QRectF& rect);
    static QGradientStops railGlowStops();
    // Centred at the bottom-leading and at the top-trailing corner of rect.
    static QList<QRadialGradient> railGlowMasks(const QRectF& rect);
    static QRadialGradient railCornerGlow(const QRectF& rect);
    static QColor railRimStroke();

    // The panel ink: a light grey on the dark scheme the panel is hosted in, a dark grey on a light
    // one, at the given opacity (1 primary text, 0.75 secondary, 0.52 hints and idle icons).
    static QColor adaptiveTextColor(qreal opacity, bool darkScheme = true);
    // White at a low opacity, for plates, fills and borders.
    static QColor white(qreal opacity);
};

} // namespace kolvi
