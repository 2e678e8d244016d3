#pragma once

#include "meetings/UtteranceRecognizer.h"
#include "speech/dictation/PocketSphinxDecoder.h"

#include <memory>

namespace kolvi {

// Pocketsphinx cut into utterances by its voice detector: an utterance ends when the speaker
// pauses, and its text is then final.
class PocketSphinxUtteranceRecognizer : public UtteranceRecognizer {
public:
    // The voice detector's verdict is read after each piece this long (64 ms at 16 kHz).
    static constexpr qsizetype pieceBytes = 2048;

    explicit PocketSphinxUtteranceRecognizer(PocketSphinxDecoder::Model model);
    ~PocketSphinxUtteranceRecognizer() override;

    bool load() override;
    QStringList process(const QByteArray& samples) override;
    QStringList finish() override;

private:
    // Ends the utterance and starts the next; its text when it has one.
    QStringList endUtterance();

    PocketSphinxDecoder::Model m_model;
    std::unique_ptr<PocketSphinxDecoder> m_decoder;
    bool m_heardSpeech = false;
};

} // namespace kolvi
