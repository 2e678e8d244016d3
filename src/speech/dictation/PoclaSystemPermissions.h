#pragma once

#include "speech/dictation/PoclaDictationPermissions.h"

namespace kolvi {

// The desktop has no permission prompts: the microphone counts as allowed once a default input
// device exists and has opened, and on-device recognition needs no permission at all.
class PoclaSystemPermissions : public PoclaDictationPermissions {
public:
    PoclaAuthorization microphoneAuthorization() const override;
    QCoro::Task<bool> requestMicrophoneAccess() override;
    PoclaAuthorization speechRecognitionAuthorization() const override { return PoclaAuthorization::authorized; }
    QCoro::Task<PoclaAuthorization> requestSpeechRecognitionAuthorization() override;

private:
    bool m_hasOpenedMicrophone = false;
};

} // namespace kolvi
