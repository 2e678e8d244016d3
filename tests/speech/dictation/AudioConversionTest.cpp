/*
 * Checks the path of audio from raw buffers to 16 kHz mono 16-bit samples, and the WAV wrapping
 * around such samples. Helpers build input bytes and turn output bytes back into numbers, so the
 * expectations can be written as sample values. The converter tests cover pass-through,
 * resampling, mixing down, clipping and refused input. A converter carries its position in the
 * stream from one call to the next, so tests that compare separate streams use separate
 * converters.
 */
#include "speech/dictation/PoclaPCM16AudioConverter.h"
#include "speech/dictation/WAVData.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kolvi;

namespace {

// Writes the low byte first whatever the host's byte order, since WAV data and the converter's
// output are compared byte for byte.
QByteArray int16Samples(const std::vector<qint16>& samples)
{
    QByteArray bytes;
    for (qint16 sample : samples) {
        char le[2];
        qToLittleEndian(sample, le);
        bytes.append(le, 2);
    }
    return bytes;
}

std::vector<qint16> samplesOf(const QByteArray& bytes)
{
    std::vector<qint16> samples;
    // The bound at + 1 keeps the two-byte read inside the data; a trailing odd byte is left out.
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
        samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + at));
    return samples;
}

// Interleaved float samples of a 440 Hz tone at rate, same value on every channel.
AudioBuffer floatTone(int rate, int channels, int firstFrame, int frames)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    QByteArray bytes;
    for (int frame = firstFrame; frame < firstFrame + frames; ++frame) {
        // The phase comes from the absolute frame number, so a buffer that starts at firstFrame
        // continues the wave exactly where the previous one ended. Without that, the pieces could
        // not add up to the whole tone.
        const float value = 0.5f * std::sin(2.0f * float(M_PI) * 440.0f * float(frame) / float(rate));
        for (int channel = 0; channel < channels; ++channel)
            bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    return AudioBuffer(format, bytes);
}

} // namespace

// Each sample format read as a number from -1 to 1, from the second channel of a frame.
TEST(AudioBuffer, SamplesOfEveryFormatReadOnTheSameScale)
{
    // Copies the values in the host's byte order, one after another, by folding append over the
    // arguments.
    const auto bytesOf = [](const auto&... values) {
        QByteArray bytes;
        (bytes.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
        return bytes;
    };
    // Unsigned 8-bit samples have their zero at 128, so 0 reads as (0 - 128) / 128 = -1. The
    // signed formats are divided by their full scale: -16384 / 32768 = -0.5. The two channels
    // differ in all rows, so reading the wrong one fails.
    const struct {
        QAudioFormat::SampleFormat sampleFormat;
        QByteArray frame; // two channels
        float second;
    } cases[] = {
        {QAudioFormat::UInt8, bytesOf(quint8(0), quint8(128)), 0.0f},
        {QAudioFormat::UInt8, bytesOf(quint8(128), quint8(0)), -1.0f},
        {QAudioFormat::Int16, bytesOf(qint16(0), qint16(-16384)), -0.5f},
        {QAudioFormat::Int16, bytesOf(qint16(0), std::numeric_limits<qint16>::max()), 1.0f},
        {QAudioFormat::Int32, bytesOf(qint32(0), std::numeric_limits<qint32>::max() / 4), 0.25f},
        {QAudioFormat::Float, bytesOf(0.0f, -0.75f), -0.75f},
    };
    for (const auto& [sampleFormat, frame, second] : cases) {
        SCOPED_TRACE(int(sampleFormat));
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(2);
        format.setSampleFormat(sampleFormat);
        // Two equal frames make four samples, and sample(1, 1) has to reach the last of them, at
        // index 1 * 2 + 1 = 3.
        const AudioBuffer buffer(format, frame + frame);
        ASSERT_EQ(buffer.frameLength(), 2);
        // The tolerance is needed for the largest integers: 32767 / 32768 is 0.99997, not 1.
        EXPECT_NEAR(buffer.sample(1, 1), second, 1e-4);
    }
}

TEST(WAVData, HeaderDescribesTheSamplesThatFollowUnchanged)
{
    const QByteArray samples(4096, '\x7f');
    const QByteArray wav = makeWAVData(samples, 16000, 1, 16);

    // 44 header bytes plus 4096 sample bytes. The RIFF size leaves out its own first 8 bytes,
    // hence 4132 below.
    ASSERT_EQ(wav.size(), 4140);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 4132u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 20), 1u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000u);
    // Bytes per second: 16000 frames * 1 channel * 2 bytes. The next field is the 2 bytes of one
    // frame.
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 28), 32000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 32), 2u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16u);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 4096u);
    EXPECT_EQ(wav.mid(44), samples);
}

TEST(WAVData, ParsingWalksChunksAndSkipsPaddedOnes)
{
    const QByteArray samples = int16Samples({1, -2, 300, -32768, 32767, 0});
    // A LIST chunk of odd size (padded to even) sits between the format and the data.
    QByteArray wav = makeWAVData(samples, 22050, 2, 16);
    QByteArray list("LIST", 4);
    char size[4];
    // The chunk declares 3 bytes but takes up 4, because the padding byte isn't counted. A parser
    // that steps by the declared size alone would look for the data chunk one byte too early.
    qToLittleEndian<quint32>(3, size);
    list.append(size, 4).append("abc").append('\0');
    // Offset 36 is where the data chunk begins, right after the 12-byte RIFF header and the
    // 24-byte format chunk.
    wav.insert(36, list);
    // The file grew by 4 + 4 + 3 + 1 = 12 bytes, so the RIFF size has to be written again.
    qToLittleEndian<quint32>(quint32(wav.size() - 8), wav.data() + 4);

    const auto parsed = parseWAVData(wav);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format().sampleRate(), 22050);
    EXPECT_EQ(parsed->format().channelCount(), 2);
    EXPECT_EQ(parsed->format().sampleFormat(), QAudioFormat::Int16);
    EXPECT_EQ(parsed->data(), samples);
    // Six samples on two channels are three frames.
    EXPECT_EQ(parsed->frameLength(), 3);

    // A valid RIFF header with no chunks after it. The length is passed because the literal
    // contains zero bytes.
    EXPECT_FALSE(parseWAVData(QByteArray("RIFF\0\0\0\0WAVE", 12)));
    EXPECT_FALSE(parseWAVData(QByteArray("not a wave file at all")));
    QByteArray floatWav = makeWAVData(samples, 16000, 1, 16);
    qToLittleEndian<quint16>(3, floatWav.data() + 20); // IEEE float is not integer PCM
    EXPECT_FALSE(parseWAVData(floatWav));
}

TEST(PCM16AudioConverter, TargetFormatPassesThroughUnchanged)
{
    PoclaPCM16AudioConverter converter;
    const QByteArray samples = int16Samples({0, 1000, -1000, 32767, -32767, 5});
    const auto out = converter.convertToPCM16Data(AudioBuffer::fromInt16(samples, 16000, 1));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, samples);
}

TEST(PCM16AudioConverter, ResamplesAndMixesDownContinuouslyAcrossBuffers)
{
    // The same 0.1 s tone at 48 kHz stereo, once whole and once in uneven buffers.
    PoclaPCM16AudioConverter whole;
    const auto expected = whole.convertToPCM16Data(floatTone(48000, 2, 0, 4800));
    ASSERT_TRUE(expected);
    // 48 kHz to 16 kHz keeps one frame in three: 4800 / 3 = 1600 samples of 2 bytes.
    EXPECT_EQ(expected->size(), 1600 * 2);

    PoclaPCM16AudioConverter pieces;
    QByteArray joined;
    int frame = 0;
    // The lengths add up to 4800, but 1024 = 3 * 341 + 1 isn't a multiple of three. The converter
    // must remember how far into the next step it is, or the joined output would drift from the
    // whole one.
    for (int length : {1024, 1000, 7, 1500, 1269}) {
        if (auto out = pieces.convertToPCM16Data(floatTone(48000, 2, frame, length)))
            joined += *out;
        frame += length;
    }
    EXPECT_EQ(joined, *expected);

    // Amplitude 0.5 survives the conversion.
    const auto samples = samplesOf(*expected);
    const auto peak = *std::max_element(samples.begin(), samples.end());
    // Both channels carry the same value, so their mean keeps the amplitude: 0.5 * 32767 is about
    // 16383.
    EXPECT_NEAR(peak, 16383, 200);
}

TEST(PCM16AudioConverter, UnreadableOrEmptyBuffersGiveNothing)
{
    PoclaPCM16AudioConverter converter;
    EXPECT_FALSE(converter.convertToPCM16Data(AudioBuffer()));
    EXPECT_FALSE(converter.convertToPCM16Data(AudioBuffer::fromInt16(QByteArray(), 16000, 1)));
    // One byte is less than a single 16-bit frame, so there is nothing to convert.
    EXPECT_FALSE(converter.convertToPCM16Data(AudioBuffer::fromInt16(QByteArray(1, '\1'), 16000, 1)));
}

TEST(PCM16AudioConverter, SamplesBeyondFullScaleAreClippedBeforeTheChannelsMix)
{
    // Two-channel float frames at and beyond the largest float, at the target rate and resampled.
    const float big = std::numeric_limits<float>::max();
    // Clipping has to come before averaging. In the last frame 0.5 and a clipped 1.0 give 0.75 *
    // 32767 = 24575; averaging first would end at full scale, and the sum of two largest floats
    // would overflow to infinity.
    const std::vector<std::pair<float, float>> frames{{big, big}, {-big, -big}, {2.0f, 2.0f}, {big, -big}, {0.5f, big}};
    QByteArray bytes;
    for (const auto& [left, right] : frames)
        bytes.append(reinterpret_cast<const char*>(&left), sizeof left)
            .append(reinterpret_cast<const char*>(&right), sizeof right);
    QAudioFormat format;
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);

    format.setSampleRate(16000);
    PoclaPCM16AudioConverter converter;
    const auto same = converter.convertToPCM16Data(AudioBuffer(format, bytes));
    ASSERT_TRUE(same);
    EXPECT_EQ(samplesOf(*same), (std::vector<qint16>{32767, -32767, 32767, 0, 24575}));

    // From 24 kHz the second sample lies halfway between the frames at minus and plus the largest float.
    format.setSampleRate(24000);
    // One output sample covers 24000 / 16000 = 1.5 input frames, so the five frames are read at 0,
    // 1.5 and 3. The next position, 4.5, lies past the last frame. At 1.5 the clipped -1 and 1
    // meet at 0, and frame 3 mixes to 0 by itself.
    PoclaPCM16AudioConverter resampling;
    const auto resampled = resampling.convertToPCM16Data(AudioBuffer(format, bytes));
    ASSERT_TRUE(resampled);
    EXPECT_EQ(samplesOf(*resampled), (std::vector<qint16>{32767, 0, 0}));
}

TEST(PCM16AudioConverter, NonNumberSamplesAreSilenceAndImplausibleRatesAreRefused)
{
    // Float samples that aren't numbers, among ordinary ones, at the target rate.
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    const float values[] = {0.5f, std::nanf(""), INFINITY, -INFINITY, -0.5f};
    PoclaPCM16AudioConverter converter;
    const auto out = converter.convertToPCM16Data(
        AudioBuffer(format, QByteArray(reinterpret_cast<const char*>(values), sizeof values)));
    ASSERT_TRUE(out);
    // Infinities become 0 like NaN and are not clipped to full scale, unlike large finite values.
    // 0.5 * 32767 = 16383.5 rounds away from zero to 16384.
    EXPECT_EQ(samplesOf(*out), (std::vector<qint16>{16384, 0, 0, 0, -16384}));

    // A header claiming 1 Hz (or no sensible rate at all) would ask for gigabytes of output.
    const QByteArray second = int16Samples(std::vector<qint16>(16000, 1000));
    // At 1 Hz these 16000 samples would stretch to 16000 * 16000 = 256 million output samples.
    // Both entrances, the converter and the WAV parser, have to refuse such a rate.
    for (const int rate : {1, 999, 768'001, -16000}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(converter.convertToPCM16Data(AudioBuffer::fromInt16(second, rate, 1)));
        QByteArray wav = makeWAVData(second, 16000, 1, 16);
        // Overwrites the rate in an otherwise valid header. -16000 becomes 4294951296 when read as
        // unsigned, so the parser meets it as a huge rate.
        qToLittleEndian<quint32>(quint32(rate), wav.data() + 24);
        EXPECT_FALSE(parseWAVData(wav));
    }
    QByteArray noChannels = makeWAVData(second, 16000, 1, 16);
    qToLittleEndian<quint16>(0, noChannels.data() + 22);
    EXPECT_FALSE(parseWAVData(noChannels));
    // The same samples at an ordinary rate parse, so the refusals above come from the altered
    // header fields.
    EXPECT_TRUE(parseWAVData(makeWAVData(second, 8000, 1, 16)));
}
