#pragma once

#include <QWidget>

namespace kolvi {

// A symbol in a glass circle: the leading icon of the capabilities page's rows.
class GlassRowIcon : public QWidget {
    Q_OBJECT
public:
    GlassRowIcon(const QString& systemName, qreal size, QWidget* parent = nullptr);

    // The symbol's size: a little under half the circle.
    qreal symbolSize() const { return m_size * 0.46; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    qreal m_size;
};

} // namespace kolvi
