#pragma once

#include <QGraphicsEffect>

namespace kolvi {

// Draws a view scaled about its centre and brightened (its colours raised by an amount, its
// transparent parts left alone): the look of a hovered icon button.
class HoverLiftEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit HoverLiftEffect(QObject* parent = nullptr);

    void setLook(qreal scale, qreal brightness);
    qreal scale() const { return m_scale; }
    qreal brightness() const { return m_brightness; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_scale = 1;
    qreal m_brightness = 0;
};

} // namespace kolvi
