#pragma once

namespace kolvi {

// Whether a compositing manager runs, so translucent windows really show what lies below them.
// Without one, windows limit their shape to what they draw and paint it opaque.
class CompositorProbe {
public:
    static bool isCompositing();
};

} // namespace kolvi
