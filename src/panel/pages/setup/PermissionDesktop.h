#pragma once

#include "speech/dictation/DictationPermissions.h"

#include <QCoroTask>

namespace kolvi {

// What the setup page asks of the desktop to grant the companion's permissions. Nothing here
// blocks the caller: what waits for the desktop runs elsewhere.
class PermissionDesktop {
public:
    // The desktop's settings a permission is granted in.
    enum class Pane { microphone, accessibility, screenRecording };

    virtual ~PermissionDesktop() = default;

    virtual AuthorizationStatus microphoneAuthorization() = 0;
    // Tries the microphone once; the answer reaches the page through the next permission read.
    virtual void requestMicrophoneAccess() = 0;
    // Whether other applications can be read now.
    virtual QCoro::Task<bool> isAccessibilityTrusted() = 0;
    // Switches the accessibility bus on, as a screen reader does.
    virtual void requestAccessibility() = 0;
    // Whether this session lets the screen be captured.
    virtual bool canCaptureScreen() = 0;
    // Opens the desktop's own settings for pane; false when this desktop has none known.
    virtual bool openSettings(Pane pane) = 0;
    // Shows the running program's folder in the file manager.
    virtual void revealApp() = 0;
};

} // namespace kolvi
