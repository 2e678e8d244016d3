#pragma once

#include "companion/CompanionPermissionProbe.h"
#include "speech/dictation/SystemDictationPermissions.h"

namespace kolvi {

// The desktop's answers: accessibility is the session's accessibility bus together with a display
// whose input extension lets us watch the keyboard; screens can always be captured on X11; the
// microphone counts once a default input exists and has opened.
class SystemPermissionProbe : public CompanionPermissionProbe {
public:
    bool isAccessibilityTrusted() override;
    bool hasScreenRecordingAccess() override { return true; }
    bool isMicrophoneAuthorized() override;

private:
    bool inputExtensionWorks();

    bool m_inputExtensionWorks = false;
    SystemDictationPermissions m_microphone;
};

} // namespace kolvi
