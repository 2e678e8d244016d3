#pragma once

#include <QWidget>

namespace kolvi {

// A faint glass plate behind a group of views: a rounded rectangle (or a capsule) filled and edged
// with white at low opacities. Its layout is the caller's.
class PanelCard : public QWidget {
    Q_OBJECT
public:
    // A corner radius of half the height, whatever the height.
    static constexpr qreal capsule = -1;

    explicit PanelCard(qreal cornerRadius = 14, qreal fillOpacity = 0.04, qreal borderOpacity = 0.06,
                       QWidget* parent = nullptr);

    void setFillOpacity(qreal opacity);
    qreal fillOpacity() const { return m_fillOpacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius;
    qreal m_fillOpacity;
    qreal m_borderOpacity;
};

} // namespace kolvi
