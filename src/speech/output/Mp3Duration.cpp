#include "speech/output/Mp3Duration.h"

#include <array>

namespace kolvi {

namespace {

constexpr std::array<int, 15> mpeg1Kbps{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 15> mpeg2Kbps{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr std::array<int, 3> mpeg1Rates{44100, 48000, 32000};

struct Frame {
    int length = 0; // bytes, header included
    int samples = 0;
    int sampleRate = 0;
};

// The layer III frame whose header starts at p, or a zero-length frame.
Frame frameAt(const unsigned char* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return {};
    const int version = (p[1] >> 3) & 3; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const int layer = (p[1] >> 1) & 3; // 1: layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return {};
    const bool mpeg1 = version == 3;
    const int kbps = (mpeg1 ? mpeg1Kbps : mpeg2Kbps)[bitrateIndex];
    const int rate = mpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int samples = mpeg1 ? 1152 : 576;
    const int padding = (p[2] >> 1) & 1;
    return {samples / 8 * kbps * 1000 / rate + padding, samples, rate};
}

// Bytes taken by an ID3v2 tag at the start.
qsizetype id3v2Size(const QByteArray& bytes)
{
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype body = (qsizetype(p[6] & 0x7F) << 21) | (qsizetype(p[7] & 0x7F) << 14)
        | (qsizetype(p[8] & 0x7F) << 7) | qsizetype(p[9] & 0x7F);
    const bool footer = p[5] & 0x10;
    return 10 + body + (footer ? 10 : 0);
}

// The first frame of an encoder may be an information frame without sound.
bool isInfoFrame(const QByteArray& bytes, qsizetype start, int length)
{
    const QByteArray frame = bytes.mid(start, length);
    return frame.contains("Xing") || frame.contains("Info");
}

} // namespace

double Mp3Duration::seconds(const QByteArray& mp3)
{
    const auto* data = reinterpret_cast<const unsigned char*>(mp3.constData());
    double total = 0;
    bool first = true;
    qsizetype position = id3v2Size(mp3);
    while (position + 4 <= mp3.size()) {
        const Frame frame = frameAt(data + position);
        if (frame.length <= 4) {
            if (!first)
                break; // the end of the frames (a trailing tag or damage)
            ++position; // searching for the first frame
            continue;
        }
        if (position + frame.length > mp3.size())
            break;
        if (!(first && isInfoFrame(mp3, position, frame.length)))
            total += double(frame.samples) / frame.sampleRate;
        first = false;
        position += frame.length;
    }
    return total;
}

} // namespace kolvi
