#pragma once

#include "speech/dictation/AudioBuffer.h"

#include <QString>

#include <functional>

namespace kolvi {

// One result of a running recognition: the whole text heard so far, and whether it is the last.
struct RecognitionResult {
    QString formattedString;
    bool isFinal = false;
};

// The running recognition of one live audio request. append() may be called from the capture
// thread; whenTakenIn(), endAudio() and cancel() from the main thread. After cancel() neither its
// result handler nor a takenIn is called any more.
class SpeechRecognitionTask {
public:
    virtual ~SpeechRecognitionTask() = default;
    virtual void append(const AudioBuffer& buffer) = 0;
    // Calls takenIn on the main thread once the recognition has taken in all audio appended before
    // this call: a recognizer may run behind the microphone.
    virtual void whenTakenIn(std::function<void()> takenIn) = 0;
    virtual void endAudio() = 0;
    virtual void cancel() = 0;
};

} // namespace kolvi
