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
    // The lightest desktop tone (the grey of its luminance, 0 to 1) over which the glass, letting
    // the desktop show through, keeps every ink of the panel readable as it is.
    static constexpr qreal clearDesktopTone = 0.3;

    static QColor panelGlassTint();
    static QColor panelFallbackTint();
    // Black at 0.42 over a desktop whose lightest tone behind the glass is no lighter than
    // clearDesktopTone; darker over a lighter one, so that what shows through the glass is never
    // lighter than it is over that tone, and the glass's inks keep their contrast.
    static QColor panelDarkVeil(qreal lightestBehind = 0);
    // How much of the desktop's light that veil lets through, against the veil at 0.42: 1 up to
    // clearDesktopTone, less over a lighter desktop. What lets the desktop's colours glow in the
    // glass (the rail's sheen) takes it on too.
    static qreal glassClarity(qreal lightestBehind);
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

    // The faintest the panel draws any text or symbol, dimmed or not. Hints and idle icons are
    // asked for at 0.52, which at the panel's small sizes reads at under 4.5:1 on its white-tinted
    // plates however dark the glass: they are drawn at this instead.
    static constexpr qreal faintestInk = 0.6;
    // The panel ink: a light grey on the dark scheme the panel is hosted in, a dark grey on a light
    // one, at the given opacity (1 primary text, 0.75 secondary, 0.52 hints and idle icons), never
    // fainter than faintestInk.
    static QColor adaptiveTextColor(qreal opacity, bool darkScheme = true);
    // White at a low opacity, for plates, fills and borders.
    static QColor white(qreal opacity);
};

} // namespace kolvi
