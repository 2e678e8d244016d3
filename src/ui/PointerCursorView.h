#pragma once

class QWidget;

namespace kolvi {

// Makes the pointer a pointing hand over a plainly drawn control without taking any of its input.
// The cursor follows the control's own geometry, so moves and resizes are covered at once.
// Controls that must keep the hand while they refuse clicks stay enabled for the toolkit and refuse
// clicks themselves: the toolkit clears the cursor over disabled widgets.
class PointerCursorView {
public:
    static void attach(QWidget* control);
};

} // namespace kolvi
