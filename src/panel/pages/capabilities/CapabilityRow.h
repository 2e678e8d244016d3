#pragma once

#include "glass/PanelColors.h"
#include "overlay/headsup/CapabilityShowcaseItem.h"
#include "platform/Clock.h"
#include "ui/ClockTween.h"

#include <QColor>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace kolvi {

class GlassRowIcon;

// One capability of the capabilities page: its symbol in a glass circle, its title and its blurb.
// The row the introduction presents takes the pointer colour (a spring); the others dim (a 0.25 s
// fade), as far as keeps their blurb in the faintest ink the panel reads in. Rows take no clicks.
class CapabilityRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal blurbInk = 0.75;
    static constexpr qreal dimmedOpacity = PanelColors::faintestInk / blurbInk;

    struct Look {
        QColor fill;
        QColor border;
        // The pointer-coloured circle over the symbol.
        qreal circleOpacity = 0;
        qreal opacity = 1;
    };
    // highlight and dim are the animations' progress, 0 to 1 (the spring may pass 1 a little).
    static Look lookAt(double highlight, double dim, const QColor& pointerColor);

    CapabilityRow(const CapabilityShowcaseItem& item, Clock& clock, bool darkScheme = true, QWidget* parent = nullptr);

    // Animates to the new state; the first call after construction sets it at once.
    void setState(bool highlighted, bool dimmed, const QColor& pointerColor);
    bool isHighlighted() const { return m_highlighted; }
    bool isDimmed() const { return m_dimmed; }
    // What is drawn now.
    Look look() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animate(ClockTween& tween, double& value, double target, ClockTween::Curve curve);
    void applyOpacity();

    QColor m_pointerColor;
    bool m_highlighted = false;
    bool m_dimmed = false;
    bool m_hasState = false;
    double m_highlight = 0;
    double m_dim = 0;
    ClockTween m_highlightTween;
    ClockTween m_dimTween;
    QWidget* m_circle;
    QGraphicsOpacityEffect* m_opacity;
};

} // namespace kolvi
