#pragma once

#include <functional>

namespace kolvi {

// The one thread on which the program talks AT-SPI: a walk of another application's tree can take
// long, and the GUI thread never waits for it (nor could it walk our own tree: that deadlocks).
// AT-SPI runs on a GLib main context of this thread's own, so the GUI thread's event loop never
// dispatches its messages.
namespace AccessibilityThread {
// Runs work on the thread, after the work posted before it.
void post(std::function<void()> work);
} // namespace AccessibilityThread

} // namespace kolvi
