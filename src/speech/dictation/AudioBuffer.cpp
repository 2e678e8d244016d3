/*
 * Reads interleaved PCM bytes as frames and as floating-point samples. hasReadableSamples() tells
 * whether the format can be read at all; sample() then finds a value from its frame and channel,
 * and its callers must keep frame below frameLength() and channel below the channel count.
 */
#include "speech/dictation/AudioBuffer.h"

#include <cstring>
#include <limits>

namespace kolvi {

namespace {

// Copied with memcpy because the bytes need not be aligned for Sample.
template <typename Sample> Sample read(const char* bytes)
{
    Sample value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

qsizetype AudioBuffer::frameLength() const
{
    // A default-constructed format has zero bytes per frame, which must not reach the division.
    const int bytesPerFrame = m_format.bytesPerFrame();
    return bytesPerFrame > 0 ? m_data.size() / bytesPerFrame : 0;
}

bool AudioBuffer::hasReadableSamples() const
{
    return m_format.isValid() && m_format.sampleFormat() != QAudioFormat::Unknown && m_format.channelCount() > 0;
}

float AudioBuffer::sample(qsizetype frame, int channel) const
{
    // Stereo Int16 has 4 bytes per frame, so frame 3, channel 1 starts at byte 3 * 4 + 2 = 14.
    const qsizetype offset = frame * m_format.bytesPerFrame() + qsizetype(channel) * m_format.bytesPerSample();
    const char* bytes = m_data.constData() + offset;
    switch (m_format.sampleFormat()) {
    case QAudioFormat::UInt8:
        // Unsigned: silence is the middle value.
        return (float(read<quint8>(bytes)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16:
        return float(read<qint16>(bytes)) / float(std::numeric_limits<qint16>::max());
    case QAudioFormat::Int32:
        return float(read<qint32>(bytes)) / float(std::numeric_limits<qint32>::max());
    case QAudioFormat::Float:
        return read<float>(bytes);
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
        break;
    }
    return 0;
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
