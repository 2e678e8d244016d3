#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kolvi {

// An on/off switch: a small capsule track, accent-coloured while on, with a white knob at the end
// it is switched to. Clicking flips it; the pointer is a pointing hand over it.
class PanelSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PanelSwitch(const QString& accessibleName, QColor accent = QColor(10, 132, 255),
                         QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
};

} // namespace kolvi
