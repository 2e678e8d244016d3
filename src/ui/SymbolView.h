#pragma once

#include <QColor>
#include <QWidget>

namespace kolvi {

// One symbol image in one colour, centred in the view.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, qreal size, const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_size;
    QColor m_color;
};

} // namespace kolvi
