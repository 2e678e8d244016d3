#pragma once

#include <QCoroTask>

namespace kolvi {

enum class PoclaAuthorization { notDetermined, authorized, denied, restricted };

// The two permissions dictation depends on, as the system reports and grants them.
class PoclaDictationPermissions {
public:
    virtual ~PoclaDictationPermissions() = default;
    virtual PoclaAuthorization microphoneAuthorization() const = 0;
    // Asks for microphone access; true when granted.
    virtual QCoro::Task<bool> requestMicrophoneAccess() = 0;
    virtual PoclaAuthorization speechRecognitionAuthorization() const = 0;
    virtual QCoro::Task<PoclaAuthorization> requestSpeechRecognitionAuthorization() = 0;
};

} // namespace kolvi
