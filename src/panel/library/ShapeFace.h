#pragma once

#include <QColor>
#include <QWidget>

namespace kolvi {

// The face of a control of the Skills Library window: a rounded rectangle (or a capsule) filled
// with one colour and edged inside with another. Its layout is the caller's.
class ShapeFace : public QWidget {
    Q_OBJECT
public:
    // A corner radius of half the height, whatever the height.
    static constexpr qreal capsule = -1;

    ShapeFace(qreal cornerRadius, QColor fill, QColor border = Qt::transparent, QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);
    void setBorder(const QColor& border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius;
    QColor m_fill;
    QColor m_border;
};

} // namespace kolvi
