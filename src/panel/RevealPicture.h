#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>

namespace kolvi {

// A still picture of the panel's content, drawn scaled around an anchor while the panel appears or
// disappears, so the animation moves one picture instead of laying out the live widgets each frame.
class RevealPicture : public QWidget {
    Q_OBJECT
public:
    explicit RevealPicture(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    // anchor: a point of the picture in units of its size, which stays put as the scale changes.
    void setScale(qreal scale, QPointF anchor);
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    qreal m_scale = 1;
    QPointF m_anchor;
};

} // namespace kolvi
