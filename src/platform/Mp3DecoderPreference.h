#pragma once

#include <QByteArray>

namespace kolvi {

// Has the media framework decode MP3 with mpg123 rather than FFmpeg. It ranks the two alike and
// then picks by name, which chooses FFmpeg's: a decoder whose library maps about a hundred more
// libraries (every codec FFmpeg is built with) and about 30 MB of resident memory, for the few
// short sounds and spoken replies the program plays. mpg123 decodes the same audio with one small
// library.
class Mp3DecoderPreference {
public:
    // The feature ranks with the preference in front of those given, so a rank the user set,
    // even for the same decoder, still has the last word.
    static QByteArray featureRanks(const QByteArray& given);
    // Puts the preference into the environment, where the framework reads it once, when it
    // starts. Call it before any thread runs.
    static void apply();
};

} // namespace kolvi
