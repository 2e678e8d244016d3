#pragma once

#include "ui/PlainButton.h"
#include "ui/YorbCursorColor.h"

namespace kolvi {

class Clock;

// One pointer colour of the dashboard's footer: a glowing dot, brighter and ringed while it is the
// chosen one.
class PointerColorSwatch : public PlainButton {
    Q_OBJECT
public:
    static constexpr qreal dotDiameter = 13;

    PointerColorSwatch(YorbCursorColor color, Clock& clock, QWidget* parent = nullptr);

    YorbCursorColor pointerColor() const { return m_color; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    YorbCursorColor m_color;
    bool m_selected = false;
};

} // namespace kolvi
