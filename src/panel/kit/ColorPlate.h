#pragma once

#include <QColor>
#include <QWidget>

namespace kolvi {

// A plate of one colour behind a group of views or on the face of a control: a rounded rectangle
// (or a capsule) filled with a colour and, when given, edged inside its bounds with another. Its
// layout is the caller's.
class ColorPlate : public QWidget {
    Q_OBJECT
public:
    // A corner radius of half the height, whatever the height.
    static constexpr qreal capsule = -1;

    ColorPlate(qreal cornerRadius, const QColor& fill, const QColor& border = Qt::transparent, qreal borderWidth = 0.5,
               QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius;
    QColor m_fill;
    QColor m_border;
    qreal m_borderWidth;
};

} // namespace kolvi
