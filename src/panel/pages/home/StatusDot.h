#pragma once

#include "overlay/windows/CompanionVoiceState.h"

#include <QColor>
#include <QWidget>

namespace kolvi {

// The companion's state at a glance, a small glowing dot: grey while the overlay is hidden, else
// green while idle, blue while it listens, thinks or speaks, and amber while it waits for the user's step.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    // diameter: 6 in the dashboard's header, 7 on the setup page.
    explicit StatusDot(qreal diameter, QWidget* parent = nullptr);

    static QColor colorFor(bool isOverlayVisible, CompanionVoiceState voiceState);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_diameter;
    QColor m_color;
};

} // namespace kolvi
