#pragma once

#include <QLabel>

namespace kolvi {

// One line of plain text, cut with an ellipsis (at the end unless told otherwise) when it is wider
// than the label.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    // Where the ellipsis goes: Qt::ElideRight, Qt::ElideMiddle or Qt::ElideLeft.
    void setElideMode(Qt::TextElideMode mode);
    const QString& fullText() const { return m_fullText; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

} // namespace kolvi
