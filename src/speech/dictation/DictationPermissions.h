#pragma once

#include <QCoroTask>

namespace kolvi {

enum class AuthorizationStatus { notDetermined, authorized, denied, restricted };

// The two permissions dictation depends on, as the system reports and grants them.
class DictationPermissions {
public:
    virtual ~DictationPermissions() = default;
    virtual AuthorizationStatus microphoneAuthorization() const = 0;
    // Asks for microphone access; true when granted.
    virtual QCoro::Task<bool> requestMicrophoneAccess() = 0;
    virtual AuthorizationStatus speechRecognitionAuthorization() const = 0;
    virtual QCoro::Task<AuthorizationStatus> requestSpeechRecognitionAuthorization() = 0;
};

} // namespace kolvi
