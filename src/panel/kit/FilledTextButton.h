#pragma once

#include "ui/PlainButton.h"

#include <QColor>
#include <QMargins>

namespace kolvi {

// A text on a filled rounded rectangle: the answer buttons of the panel's cards (Deny, Allow,
// Continue). Like every plain button it never takes the keyboard and is never a default button, so
// Return or Space can't press it; only the pointer (or a screen reader) can.
class FilledTextButton : public PlainButton {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor textColor;
        qreal cornerRadius = 10;
        QMargins padding{14, 8, 14, 8};
        qreal fontSize = 13;
    };

    FilledTextButton(const QString& text, Look look, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace kolvi
