#pragma once

#include "ui/PlainButton.h"

namespace kolvi {

// The round close button of the typed-request panel's reply; brighter while hovered.
class TextInputCloseButton : public PlainButton {
    Q_OBJECT
public:
    static constexpr int side = 20;

    explicit TextInputCloseButton(QWidget* parent = nullptr);

    bool isHovering() const { return m_isHovering; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_isHovering = false;
};

} // namespace kolvi
