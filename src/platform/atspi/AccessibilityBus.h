#pragma once

namespace kolvi {

// The session's accessibility bus (org.a11y.Bus on the session bus). Its presence stands in for the
// permission to read other applications; toolkits export their trees only once "IsEnabled" is
// set, as screen readers do.
class AccessibilityBus {
public:
    static bool isAvailable();
    // Sets org.a11y.Status.IsEnabled; false when the bus did not take it.
    static bool setEnabled(bool enabled);
};

} // namespace kolvi
