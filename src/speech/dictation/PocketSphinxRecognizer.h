#pragma once

#include "speech/dictation/PocketSphinxDecoder.h"
#include "speech/dictation/SpeechRecognizer.h"

#include <memory>

namespace kolvi {

class PocketSphinxBackend;

// The on-device recognizer: one pocketsphinx decoder, loaded on first use and kept, on a serial
// queue of its own so that decoding never holds up the capture or the main thread. Recognitions
// run one after another on it.
class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    explicit PocketSphinxRecognizer(PocketSphinxDecoder::Model model);
    ~PocketSphinxRecognizer() override;

    // The recognizer for the first language of languages whose model is installed under root;
    // absent when there is none.
    static std::unique_ptr<PocketSphinxRecognizer> make(const QString& root, const QStringList& languages);

    std::shared_ptr<SpeechRecognitionTask> recognitionTask(ResultHandler handler) override;

private:
    std::shared_ptr<PocketSphinxBackend> m_backend;
};

} // namespace kolvi
