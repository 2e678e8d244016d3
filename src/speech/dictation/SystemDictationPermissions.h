#pragma once

#include "speech/dictation/DictationPermissions.h"

namespace kolvi {

// The desktop has no permission prompts: the microphone counts as allowed once a default input
// device exists and has opened, and on-device recognition needs no permission at all.
class SystemDictationPermissions : public DictationPermissions {
public:
    AuthorizationStatus microphoneAuthorization() const override;
    QCoro::Task<bool> requestMicrophoneAccess() override;
    AuthorizationStatus speechRecognitionAuthorization() const override { return AuthorizationStatus::authorized; }
    QCoro::Task<AuthorizationStatus> requestSpeechRecognitionAuthorization() override;

private:
    bool m_hasOpenedMicrophone = false;
};

} // namespace kolvi
