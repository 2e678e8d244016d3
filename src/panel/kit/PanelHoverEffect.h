#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QWidget;

namespace kolvi {

class HoverLiftEffect;
class HoverProgress;

// The hover look of a panel row or icon button. With a corner radius a faint rounded plate shows
// behind the view while the pointer is over it; without one the view brightens instead. Either way
// the view grows to lift about its centre. The look eases in and out over 0.14 s.
class PanelHoverEffect : public QObject {
    Q_OBJECT
public:
    static constexpr double seconds = 0.14;
    static constexpr qreal plateOpacity = 0.07;
    static constexpr qreal brightnessLift = 0.22;

    // The look at a hover progress (0 idle, 1 hovered).
    struct Look {
        qreal plateOpacity = 0;
        qreal brightness = 0;
        qreal scale = 1;
    };
    static Look lookAt(std::optional<qreal> cornerRadius, qreal lift, double progress);

    // Follows the pointer over view and draws its look; lives as long as the view.
    static PanelHoverEffect* attach(QWidget* view, std::optional<qreal> cornerRadius, qreal lift, Clock& clock);

    bool isHovering() const;
    Look look() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelHoverEffect(QWidget* view, std::optional<qreal> cornerRadius, qreal lift, Clock& clock);
    void paintPlate();
    void applyLook();

    QPointer<QWidget> m_view;
    std::optional<qreal> m_cornerRadius;
    qreal m_lift;
    HoverProgress* m_progress;
    // Only views that grow or brighten are drawn through an effect.
    QPointer<HoverLiftEffect> m_liftEffect;
};

} // namespace kolvi
