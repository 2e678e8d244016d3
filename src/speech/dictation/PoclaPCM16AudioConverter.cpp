/*
 * Converts captured audio one buffer at a time: each call mixes the frames to mono floats, then
 * steps through them at the ratio of input rate to output rate. The fractional position and the
 * last mono sample outlive the call, so buffers have to arrive in recording order. A change of
 * input format drops both and starts afresh.
 */
#include "speech/dictation/PoclaPCM16AudioConverter.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kolvi {

namespace {

QString describe(const QAudioFormat& format)
{
    return QStringLiteral("%1 Hz, %2 ch, format %3")
        .arg(format.sampleRate())
        .arg(format.channelCount())
        .arg(int(format.sampleFormat()));
}

// A sample that isn't a number (NaN, infinity from a damaged float stream) is silence; one beyond
// full scale is clipped before channels are mixed, so no sum or step between samples overflows.
float fullScaleSample(float value)
{
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

// A sample within full scale.
qint16 toInt16(float value)
{
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
    return qint16(std::round(value * 32767.0f));
}

} // namespace

PoclaPCM16AudioConverter::PoclaPCM16AudioConverter(int targetSampleRate) : m_targetSampleRate(targetSampleRate)
{
    Q_ASSERT(AudioBuffer::isPlausibleSampleRate(targetSampleRate));
}

void PoclaPCM16AudioConverter::resetFor(const QAudioFormat& format)
{
    m_currentInputFormatDescription = describe(format);
    m_position = 0;
    m_previous = 0;
}

std::optional<QByteArray> PoclaPCM16AudioConverter::convertToPCM16Data(const AudioBuffer& buffer)
{
    const QAudioFormat& format = buffer.format();
    if (!buffer.hasReadableSamples() || !AudioBuffer::isPlausibleSampleRate(format.sampleRate()))
        return std::nullopt;
    // The description is absent before the first buffer, which therefore resets as well.
    if (m_currentInputFormatDescription != describe(format))
        resetFor(format);

    const qsizetype frames = buffer.frameLength();
    if (frames == 0)
        return std::nullopt;
    std::vector<float> mono(size_t(frames), 0.0f);
    const int channels = format.channelCount();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += fullScaleSample(buffer.sample(frame, channel));
        mono[size_t(frame)] = sum / float(channels);
    }

    const double step = double(format.sampleRate()) / double(m_targetSampleRate);
    QByteArray out;
    out.reserve(qsizetype(std::ceil(double(frames) / step) + 32) * 2);
    double position = m_position;
    const double last = double(frames - 1);
    // A position past the last frame needs the next buffer's first sample, so it waits. From 8000
    // Hz to 16000 Hz the step is 0.5: 4 frames end the loop at 3.5, stored as -0.5, which next
    // time falls halfway between m_previous and mono[0].
    while (position <= last) {
        const double base = std::floor(position);
        const auto index = qsizetype(base);
        const float fraction = float(position - base);
        const float a = index < 0 ? m_previous : mono[size_t(index)];
        // At the last frame the fraction is 0, so index + 1 is never read beyond the end.
        const float b = fraction > 0 ? mono[size_t(index + 1)] : a;
        const qint16 sample = toInt16(a + (b - a) * fraction);
        char bytes[2];
        qToLittleEndian(sample, bytes);
        out.append(bytes, 2);
        position += step;
    }
    m_position = position - double(frames);
    m_previous = mono.back();
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace kolvi
