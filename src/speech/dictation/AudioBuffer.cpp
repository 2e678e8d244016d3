#include "speech/dictation/AudioBuffer.h"

namespace kolvi {

qsizetype AudioBuffer::frameLength() const
{
    const int bytesPerFrame = m_format.bytesPerFrame();
    return bytesPerFrame > 0 ? m_data.size() / bytesPerFrame : 0;
}

bool AudioBuffer::hasReadableSamples() const
{
    return m_format.isValid() && m_format.sampleFormat() != QAudioFormat::Unknown && m_format.channelCount() > 0;
}

float AudioBuffer::sample(qsizetype frame, int channel) const
{
    const qsizetype offset = frame * m_format.bytesPerFrame() + qsizetype(channel) * m_format.bytesPerSample();
    return m_format.normalizedSampleValue(m_data.constData() + offset);
}

AudioBuffer AudioBuffer::fromInt16(const QByteArray& samples, int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return AudioBuffer(format, samples);
}

} // namespace kolvi
