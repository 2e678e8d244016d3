#pragma once

#include "ui/OwnWindow.h"

namespace kolvi {

// The typed-request panel's window: frameless, above other windows on every desktop, transparent
// around its card, and able to take the keyboard so the field receives typing. Without a
// compositor it is shaped to the card, so its transparent margin never paints black.
class YorbTextInputWindow : public OwnWindow {
    Q_OBJECT
public:
    explicit YorbTextInputWindow(QWidget* parent = nullptr);

    // The card's outline in this window's coordinates, for the shape.
    void setCardRect(const QRectF& card, qreal cornerRadius);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();

    QRectF m_card;
    qreal m_cornerRadius = 0;
};

} // namespace kolvi
