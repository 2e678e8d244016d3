#pragma once

#include "platform/media/MediaLibrary.h"
#include "speech/dictation/DictationPermissions.h"

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace kolvi {

// The desktop has no permission prompts: the microphone counts as allowed once a default input
// device exists and has opened, and on-device recognition needs no permission at all.
class SystemDictationPermissions : public DictationPermissions {
public:
    explicit SystemDictationPermissions(MediaLibrary& library);

    AuthorizationStatus microphoneAuthorization() const override;
    // Tries the default input on a worker thread.
    QCoro::Task<bool> requestMicrophoneAccess() override;
    AuthorizationStatus speechRecognitionAuthorization() const override { return AuthorizationStatus::authorized; }
    QCoro::Task<AuthorizationStatus> requestSpeechRecognitionAuthorization() override;

    // Opens and closes the default input; waits for the sound server, so never on the GUI thread.
    bool tryDefaultInput();

    // Calls onChange on context's thread whenever the sound server's inputs change (one comes, one
    // goes, another becomes the default); nothing is asked meanwhile. Ends with context. Opens the
    // media library off the caller's thread if nothing has yet, and follows from then on.
    static void followInputChanges(QObject* context, std::function<void()> onChange, MediaLibrary& library);

private:
    MediaLibrary& m_library;
    // Shared with a try still running on the worker when this object goes.
    std::shared_ptr<std::atomic<bool>> m_hasOpenedMicrophone = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kolvi
