#pragma once

#include <QAudioFormat>
#include <QByteArray>

namespace kolvi {

// One captured block of interleaved PCM audio in the format it was captured in.
class AudioBuffer {
public:
    // The sample rates audio is accepted at; anything outside is a damaged or hostile header.
    static constexpr int minSampleRate = 1000;
    static constexpr int maxSampleRate = 768'000;
    static bool isPlausibleSampleRate(qint64 rate) { return rate >= minSampleRate && rate <= maxSampleRate; }

    AudioBuffer() = default;
    AudioBuffer(QAudioFormat format, QByteArray data) : m_format(format), m_data(std::move(data)) { }

    const QAudioFormat& format() const { return m_format; }
    const QByteArray& data() const { return m_data; }
    // Whole frames held (a trailing partial frame does not count).
    qsizetype frameLength() const;
    // True when the samples can be read as numbers (a known sample format, at least one channel).
    bool hasReadableSamples() const;
    // Sample of channel at frame, scaled to -1...1.
    float sample(qsizetype frame, int channel) const;

    // A buffer of 16-bit samples.
    static AudioBuffer fromInt16(const QByteArray& samples, int sampleRate, int channels);

private:
    QAudioFormat m_format;
    QByteArray m_data;
};

} // namespace kolvi
