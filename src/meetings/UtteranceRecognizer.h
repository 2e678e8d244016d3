#pragma once

#include <QByteArray>
#include <QStringList>

namespace kolvi {

// Continuous on-device recognition of one audio stream: the text of each utterance once the
// speaker pauses. Used from one thread at a time, and it may take its time: never the main thread.
class UtteranceRecognizer {
public:
    virtual ~UtteranceRecognizer() = default;
    // Loads the model; false when it can't be loaded.
    virtual bool load() = 0;
    // Decodes 16 kHz mono 16-bit samples; the texts of the utterances that ended within them.
    virtual QStringList process(const QByteArray& samples) = 0;
    // The audio has ended: the text of the utterance still open, if any.
    virtual QStringList finish() = 0;
};

} // namespace kolvi
