#pragma once

namespace kolvi {

// What the companion asks of the floating panel. The program shell, which owns the panel window,
// answers; a request it can't follow (no panel yet, the show rule says no) is dropped.
class PanelControl {
public:
    virtual ~PanelControl() = default;

    // Opens the panel on its default screen, where the show rule allows.
    virtual void showPanel() = 0;
    virtual void dismissPanel() = 0;
    // Turns the panel to its capabilities page.
    virtual void showCapabilities() = 0;
};

} // namespace kolvi
