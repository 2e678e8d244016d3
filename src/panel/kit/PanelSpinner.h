#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QWidget>

namespace kolvi {

// A small circular progress indicator: an arc turning once a second while it is shown.
class PanelSpinner : public QWidget {
    Q_OBJECT
public:
    PanelSpinner(qreal diameter, QColor color, Clock& clock, QWidget* parent = nullptr);

    bool isSpinning() const { return m_frames.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_diameter;
    QColor m_color;
    Clock& m_clock;
    TimerHandle m_frames;
};

} // namespace kolvi
