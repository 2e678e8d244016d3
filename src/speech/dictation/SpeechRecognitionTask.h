#pragma once

#include "speech/dictation/AudioBuffer.h"

#include <QString>

namespace kolvi {

// One result of a running recognition: the whole text heard so far, and whether it is the last.
struct RecognitionResult {
    QString formattedString;
    bool isFinal = false;
};

// The running recognition of one live audio request. append() may be called from the capture
// thread; endAudio() and cancel() from the main thread. After cancel() its result handler is not
// called any more.
class SpeechRecognitionTask {
public:
    virtual ~SpeechRecognitionTask() = default;
    virtual void append(const AudioBuffer& buffer) = 0;
    virtual void endAudio() = 0;
    virtual void cancel() = 0;
};

} // namespace kolvi
