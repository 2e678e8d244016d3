#pragma once

#include <QCoroTask>

namespace kolvi {

// The desktop's answers at one moment.
struct CompanionPermissions {
    // Other applications can be read and the keyboard watched session-wide.
    bool accessibility = false;
    bool screenRecording = false;
    bool microphone = false;
};

// Asks the desktop, without prompting anyone, what the companion may use. Called at start and then
// on every permission poll, on the GUI thread: the answer comes later, never while the caller waits.
class CompanionPermissionProbe {
public:
    virtual ~CompanionPermissionProbe() = default;
    virtual QCoro::Task<CompanionPermissions> readPermissions() = 0;
};

} // namespace kolvi
