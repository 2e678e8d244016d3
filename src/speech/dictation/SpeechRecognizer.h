#pragma once

#include "platform/Error.h"
#include "speech/dictation/SpeechRecognitionTask.h"

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// An on-device speech recognizer: starts recognitions of live audio that report partial results
// as they grow and one final result when the audio ends.
class SpeechRecognizer {
public:
    // Called on the main thread with a result, an error, or (rarely) both.
    using ResultHandler = std::function<void(const std::optional<RecognitionResult>&, const std::optional<Error>&)>;

    virtual ~SpeechRecognizer() = default;
    virtual std::shared_ptr<SpeechRecognitionTask> recognitionTask(ResultHandler handler) = 0;
};

} // namespace kolvi
