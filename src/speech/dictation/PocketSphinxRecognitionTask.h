#pragma once

#include "speech/dictation/SpeechRecognizer.h"

#include <memory>

namespace kolvi {

class PocketSphinxBackend;

// One recognition on the pocketsphinx queue: audio is converted to 16 kHz mono on the calling
// thread and decoded on the queue; a grown hypothesis is reported as a partial result, and the
// end of the audio gives the final result. Results reach the handler on the main thread.
class PocketSphinxRecognitionTask : public SpeechRecognitionTask {
public:
    PocketSphinxRecognitionTask(std::shared_ptr<PocketSphinxBackend> backend, SpeechRecognizer::ResultHandler handler);
    ~PocketSphinxRecognitionTask() override;

    void append(const AudioBuffer& buffer) override;
    void whenTakenIn(std::function<void()> takenIn) override;
    void endAudio() override;
    void cancel() override;

private:
    struct State;
    // Runs work on the main thread unless the recognition is cancelled or gone by then.
    static void onMainThread(const std::shared_ptr<State>& state, std::function<void(State&)> work);
    static void deliver(const std::shared_ptr<State>& state, std::optional<RecognitionResult> result,
                        std::optional<Error> error);

    std::shared_ptr<PocketSphinxBackend> m_backend;
    std::shared_ptr<State> m_state;
};

} // namespace kolvi
