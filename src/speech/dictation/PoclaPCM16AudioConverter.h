#pragma once

#include "speech/dictation/AudioBuffer.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kolvi {

// Turns captured buffers of any PCM format into little-endian 16-bit mono samples at one fixed
// rate. Channels are averaged; the rate is converted by linear interpolation whose position carries
// over from one buffer to the next, so a recording cut into buffers converts like one piece.
// Used by one thread at a time.
class PoclaPCM16AudioConverter {
public:
    explicit PoclaPCM16AudioConverter(int targetSampleRate = 16000);

    int targetSampleRate() const { return m_targetSampleRate; }
    // Absent when the buffer can't be read or gives no output samples.
    std::optional<QByteArray> convertToPCM16Data(const AudioBuffer& buffer);

private:
    void resetFor(const QAudioFormat& format);

    int m_targetSampleRate;
    std::optional<QString> m_currentInputFormatDescription;
    double m_position = 0; // next output position, in input frames relative to the buffer start
    float m_previous = 0; // last mono input sample of the previous buffer
};

} // namespace kolvi
