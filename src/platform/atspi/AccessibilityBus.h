#pragma once

#include <functional>

class QObject;

namespace kolvi {

// The session's accessibility bus (org.a11y.Bus on the session bus). Its presence stands in for the
// permission to read other applications; toolkits export their trees only once "IsEnabled" is
// set, as screen readers do.
class AccessibilityBus {
public:
    static bool isAvailable();
    // Calls onChange on context's thread whenever the bus comes or goes; the session bus announces
    // it, so nothing is asked meanwhile. Ends with context.
    static void followChanges(QObject* context, std::function<void()> onChange);
    // Sets org.a11y.Status.IsEnabled; false when the bus did not take it.
    static bool setEnabled(bool enabled);
};

} // namespace kolvi
