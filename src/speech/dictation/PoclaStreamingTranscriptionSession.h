#pragma once

#include "speech/dictation/AudioBuffer.h"

#include <functional>
#include <memory>

namespace kolvi {

// One recording's speech-to-text session. Fed audio on the capture thread; asked for its final
// text and cancelled on the main thread; reports through the callbacks given when it was opened,
// always on the main thread, with at most one final transcript. Destroying a session cancels it.
class PoclaStreamingTranscriptionSession {
public:
    virtual ~PoclaStreamingTranscriptionSession() = default;

    // How long to wait for the final transcript after requestFinalTranscript(), once all audio
    // appended before has been taken in (see whenAudioTakenIn()).
    virtual double finalTranscriptFallbackDelaySeconds() const = 0;
    virtual void appendAudioBuffer(const AudioBuffer& buffer) = 0;
    // Calls takenIn on the main thread once the session has taken in all audio appended before
    // this call; not after cancel(). A session that takes audio in as it comes calls it at once.
    virtual void whenAudioTakenIn(std::function<void()> takenIn) { takenIn(); }
    virtual void requestFinalTranscript() = 0;
    virtual void cancel() = 0;
};

using PoclaStreamingTranscriptionSessionPtr = std::shared_ptr<PoclaStreamingTranscriptionSession>;

} // namespace kolvi
