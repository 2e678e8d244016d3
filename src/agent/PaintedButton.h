#pragma once

#include "ui/PlainButton.h"

#include <functional>

class QPainter;

namespace kolvi {

// A plain button that draws itself with the function it is given.
class PaintedButton : public PlainButton {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;

    PaintedButton(QSize size, Painter painter, QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize m_size;
    Painter m_painter;
};

} // namespace kolvi
