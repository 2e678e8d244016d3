/*
 * Writes and reads RIFF/WAVE bytes through a few little-endian helpers. makeWAVData appends the
 * header fields in file order, so the order of its calls is the format itself. parseWAVData walks
 * the chunks, keeps the format from the fmt chunk and returns at the first data chunk.
 */
#include "speech/dictation/WAVData.h"

#include <QtEndian>

namespace kolvi {

namespace {

void appendLE32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The caller makes sure that four bytes exist at this offset.
quint32 readLE32(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 readLE16(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// WAV keeps 8-bit samples unsigned and wider ones signed. Other widths, such as 24 bits, give
// nothing, and the parse ends there.
std::optional<QAudioFormat::SampleFormat> sampleFormatFor(quint16 bitsPerSample)
{
    switch (bitsPerSample) {
    case 8:
        return QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        return QAudioFormat::Int32;
    default:
        return std::nullopt;
    }
}

} // namespace

QByteArray makeWAVData(const QByteArray& pcm16Data, quint32 sampleRate, quint16 channels, quint16 bitsPerSample)
{
    const auto dataSize = quint32(pcm16Data.size());
    QByteArray wav;
    wav.reserve(44 + pcm16Data.size());
    wav.append("RIFF", 4);
    // Counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data
    // chunk's header make 36, plus the samples.
    appendLE32(wav, 36 + dataSize);
    wav.append("WAVE", 4);
    wav.append("fmt ", 4);
    appendLE32(wav, 16);
    appendLE16(wav, 1);
    appendLE16(wav, channels);
    appendLE32(wav, sampleRate);
    // Bytes per second, then bytes per frame: 16000 Hz mono at 16 bits gives 32000 and 2.
    appendLE32(wav, sampleRate * channels * bitsPerSample / 8);
    appendLE16(wav, quint16(channels * bitsPerSample / 8));
    appendLE16(wav, bitsPerSample);
    wav.append("data", 4);
    appendLE32(wav, dataSize);
    wav.append(pcm16Data);
    return wav;
}

std::optional<AudioBuffer> parseWAVData(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = readLE32(wav, at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            // A longer fmt chunk is accepted, but only its first 16 bytes are read; they must lie
            // within the file.
            if (size < 16 || body + 16 > wav.size() || readLE16(wav, body) != 1)
                return std::nullopt;
            const auto sampleFormat = sampleFormatFor(readLE16(wav, body + 14));
            const quint16 channels = readLE16(wav, body + 2);
            const quint32 rate = readLE32(wav, body + 4);
            if (!sampleFormat || channels == 0 || !AudioBuffer::isPlausibleSampleRate(rate))
                return std::nullopt;
            QAudioFormat parsed;
            parsed.setChannelCount(channels);
            parsed.setSampleRate(int(rate));
            parsed.setSampleFormat(*sampleFormat);
            format = parsed;
        } else if (id == "data") {
            // Writers that stream may leave the size unset; take what the file holds.
            if (!format)
                return std::nullopt;
            const qsizetype available = wav.size() - body;
            return AudioBuffer(*format, wav.mid(body, std::min(size, available)));
        }
        // A 5-byte chunk at offset 12 has its body at 20, and the next chunk starts at 26, not 25.
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    return std::nullopt;
}

} // namespace kolvi
