#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QWidget>

class QLabel;

namespace kolvi {

// A short text on a filled capsule, shown as it stands: the badges beside a row's text ("Soon", an
// application's name) and the faces of capsule buttons. A view placed before the text (a spinner)
// stands 6 px from it.
class CapsuleLabel : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QFont font;
        QMargins padding;
        QColor textColor;
        QColor fill;
    };

    CapsuleLabel(const QString& text, const Style& style, QWidget* leading = nullptr, QWidget* parent = nullptr);

    QString text() const;
    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QColor m_fill;
};

} // namespace kolvi
