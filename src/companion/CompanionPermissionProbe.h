#pragma once

namespace kolvi {

// Asks the desktop, without prompting anyone, what the companion may use. Called at start and then
// on every permission poll.
class CompanionPermissionProbe {
public:
    virtual ~CompanionPermissionProbe() = default;
    // Other applications can be read and the keyboard watched session-wide.
    virtual bool isAccessibilityTrusted() = 0;
    virtual bool hasScreenRecordingAccess() = 0;
    virtual bool isMicrophoneAuthorized() = 0;
};

} // namespace kolvi
