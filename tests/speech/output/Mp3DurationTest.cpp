/*
 * Builds small MP3 streams byte by byte and checks the length that Mp3Duration::seconds gives for
 * them. The helpers write real frame headers followed by zero filler, and the test joins their
 * output with tags, an information frame, a cut or plain text. Each expected length is a number of
 * frames times samples per frame over the sample rate, so no decoder or sound device is involved.
 */
#include "speech/output/Mp3Duration.h"

#include <gtest/gtest.h>

using kolvi::Mp3Duration;

namespace {

// count frames of MPEG-2 layer III, 22050 Hz, 32 kbit/s, mono: 576 samples in 104 or 105 bytes.
QByteArray mpeg2Frames(int count, const QByteArray& firstPayload = {})
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const bool padded = i % 2 == 1;
        // At this rate a frame averages 72 * 32000 / 22050 = 104.49 bytes, so every second frame
        // sets the padding bit (0x02) and is one byte longer.
        QByteArray frame("\xFF\xF3", 2);
        frame.append(char(0x40 | (padded ? 0x02 : 0x00)));
        frame.append(char(0xC4));
        frame.append(i == 0 ? firstPayload : QByteArray());
        // The filler is counted from what the frame already holds, so a payload doesn't move the
        // next header: 4 header bytes and 36 of payload leave 64 zeros in a frame of 104. The
        // payload must therefore stay within 100 bytes.
        frame.append(QByteArray(104 + (padded ? 1 : 0) - frame.size(), '\0'));
        bytes.append(frame);
    }
    return bytes;
}

// count frames of MPEG-1 layer III, 44100 Hz, 128 kbit/s: 1152 samples in 417 bytes.
QByteArray mpeg1Frames(int count)
{
    QByteArray frame("\xFF\xFB\x90\x64", 4);
    frame.append(QByteArray(417 - 4, '\0'));
    return frame.repeated(count);
}

QByteArray id3v2(int bodySize)
{
    QByteArray tag("ID3\x04\x00\x00", 6);
    // The size is stored seven bits to a byte with the top bit clear: 400 = 3 * 128 + 16 gives the
    // bytes 0, 0, 3, 16. It leaves out the ten header bytes. bodySize must be a multiple of 4, or
    // the body comes out shorter than the size says.
    tag.append(char((bodySize >> 21) & 0x7F))
        .append(char((bodySize >> 14) & 0x7F))
        .append(char((bodySize >> 7) & 0x7F))
        .append(char(bodySize & 0x7F));
    // A tag body full of bytes that look like frame headers must be skipped, not read.
    return tag + QByteArray("\xFF\xF3\x40\xC4", 4).repeated(bodySize / 4);
}

} // namespace

TEST(Mp3Duration, SumsTheFramesBetweenTags)
{
    // Both kinds of frame last about 26.12 ms.
    const double mpeg2Frame = 576.0 / 22050;
    const double mpeg1Frame = 1152.0 / 44100;
    struct Case {
        const char* name;
        QByteArray bytes;
        double seconds;
    };
    // The "Info" mark lies 32 zero bytes after the first frame's header, and that frame adds no
    // time: 11 frames count as 10. Cutting 20 bytes leaves 85 of the last frame's 105, so 9 of 10
    // count.
    const Case cases[] = {
        {"MPEG-2 frames", mpeg2Frames(100), 100 * mpeg2Frame},
        {"MPEG-1 frames", mpeg1Frames(40), 40 * mpeg1Frame},
        {"behind an ID3v2 tag", id3v2(400) + mpeg2Frames(10), 10 * mpeg2Frame},
        {"before an ID3v1 tag", mpeg2Frames(10) + QByteArray("TAG") + QByteArray(125, 'x'), 10 * mpeg2Frame},
        {"information frame without sound", mpeg2Frames(11, QByteArray(32, '\0') + "Info"), 10 * mpeg2Frame},
        {"a truncated last frame is not counted", mpeg2Frames(10).chopped(20), 9 * mpeg2Frame},
        {"text", QByteArray("this is not audio"), 0},
        {"nothing", QByteArray(), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mp3Duration::seconds(c.bytes), c.seconds, 1e-9) << c.name;
}
