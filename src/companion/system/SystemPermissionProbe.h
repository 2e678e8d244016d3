#pragma once

#include "companion/system/CompanionPermissionProbe.h"

#include <functional>
#include <memory>

namespace kolvi {

// The desktop's answers: accessibility is the session's accessibility bus together with a display
// whose input extension lets us watch the keyboard; screens can be captured in an X11 session; the
// microphone counts once a default input exists and has opened.
class SystemPermissionProbe : public CompanionPermissionProbe {
public:
    // Each check waits for the desktop (the session bus, the display, the sound server): they run
    // on a worker thread, one read at a time.
    struct Checks {
        std::function<bool()> accessibilityBus;
        std::function<bool()> inputExtension;
        std::function<bool()> microphone;
        std::function<bool()> screenCapture;
    };

    SystemPermissionProbe();
    explicit SystemPermissionProbe(Checks checks);

    QCoro::Task<CompanionPermissions> readPermissions() override;

private:
    // Shared with a read still running on the worker when the probe goes.
    std::shared_ptr<const Checks> m_checks;
};

} // namespace kolvi
