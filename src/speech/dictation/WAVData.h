#pragma once

#include "speech/dictation/AudioBuffer.h"

#include <QByteArray>
#include <optional>

namespace kolvi {

// A canonical 44-byte RIFF/WAVE header (integer PCM) followed by the sample bytes unchanged.
QByteArray makeWAVData(const QByteArray& pcm16Data, quint32 sampleRate, quint16 channels, quint16 bitsPerSample);

// The integer PCM samples of a RIFF/WAVE file, walking its chunks (other chunks are skipped);
// absent when it is not integer PCM WAV, declares no channel or a rate outside the accepted range,
// or holds no samples after its format. A data chunk longer than the file (a writer that streamed)
// yields the bytes that are there.
std::optional<AudioBuffer> parseWAVData(const QByteArray& wav);

} // namespace kolvi
