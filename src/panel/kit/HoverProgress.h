#pragma once

#include "platform/Clock.h"
#include "ui/ClockTween.h"

#include <QObject>

namespace kolvi {

// Whether the pointer is over a view, and the eased progress (0 idle, 1 hovered) its look follows.
// A change of mind half-way continues from where the look got to.
class HoverProgress : public QObject {
    Q_OBJECT
public:
    HoverProgress(double seconds, Clock& clock, QObject* parent = nullptr);

    bool isHovering() const { return m_isHovering; }
    double value() const { return m_value; }
    void setHovering(bool hovering);

    // The ease-out curve of the panel's hover animations.
    static QEasingCurve easeOut();

signals:
    void isHoveringChanged();
    // Every frame of the animation.
    void valueChanged();

private:
    double m_seconds;
    bool m_isHovering = false;
    double m_value = 0;
    ClockTween m_tween;
};

} // namespace kolvi
