#pragma once

#include <QWidget>

#include <optional>

namespace kolvi {

// A symbol from the symbol table drawn in the view's foreground colour (its palette's window text),
// so it takes the ink of the label or button it sits in.
class InkSymbol : public QWidget {
    Q_OBJECT
public:
    InkSymbol(const QString& name, qreal size, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    qreal opacity() const { return m_opacity; }
    // Painted, not an effect: a symbol inside a view drawn through an effect can't have one of its own.
    void setOpacity(qreal opacity);
    // One part lit and the others dimmed (a step of the symbol's variable colour), or the whole drawn alike.
    std::optional<int> litLayer() const { return m_litLayer; }
    void setLitLayer(std::optional<int> layer);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_size;
    qreal m_opacity = 1;
    std::optional<int> m_litLayer;
};

} // namespace kolvi
