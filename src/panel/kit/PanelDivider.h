#pragma once

#include <QWidget>

namespace kolvi {

// A line one point thick of white at a low opacity: a divider between the parts of a page (the
// separator, 0.1), a hairline (0.07), or a short upright divider between buttons.
class PanelDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal separatorOpacity = 0.1;
    static constexpr qreal hairlineOpacity = 0.07;

    // Horizontal: as wide as its place. Vertical: length points high.
    PanelDivider(Qt::Orientation orientation, qreal opacity, int length = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_opacity;
};

} // namespace kolvi
