#pragma once

#include <QByteArray>

namespace kolvi {

// The playing time of MP3 (MPEG audio layer III) bytes, summed over their frames. The media
// backend learns the length of a stream from memory only well after playback has begun, while
// the owner of a reply needs it at once to bound its wait for the end.
class Mp3Duration {
public:
    // Seconds; 0 when the bytes hold no layer III frame.
    static double seconds(const QByteArray& mp3);
};

} // namespace kolvi
