#pragma once

#include "platform/SerialQueue.h"
#include "speech/dictation/PocketSphinxDecoder.h"

#include <memory>

namespace kolvi {

// The decoder and the queue it runs on, shared by a recognizer and its recognitions.
// decoder() and owner are used on the queue only.
class PocketSphinxBackend {
public:
    explicit PocketSphinxBackend(PocketSphinxDecoder::Model model);

    void post(std::function<void()> work) { m_queue.post(std::move(work)); }
    // The decoder, loaded on first call; null when the model can't be loaded.
    PocketSphinxDecoder* decoder();
    // The recognition whose utterance the decoder holds.
    const void* owner = nullptr;

private:
    PocketSphinxDecoder::Model m_model;
    std::unique_ptr<PocketSphinxDecoder> m_decoder;
    bool m_loadAttempted = false;
    SerialQueue m_queue{QStringLiteral("kolvi.speech.pocketsphinx")}; // last: stops before the decoder goes
};

} // namespace kolvi
