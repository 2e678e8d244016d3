#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace kolvi {

// Encoded audio (MP3) held in memory and played on the default output. Decoding starts when it is
// made; the events come on the thread that made it, and none after it is gone. An event left empty
// is not told.
class MediaPlayback {
public:
    struct Events {
        std::function<void()> loaded;
        // The audio can't be played: not audio, or no output.
        std::function<void(const QString& message)> failed;
        std::function<void()> playingChanged;
        std::function<void()> durationChanged;
    };

    virtual ~MediaPlayback() = default;
    // Plays on from where it stands.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void rewind() = 0;
    virtual bool isPlaying() const = 0;
    // Milliseconds; 0 while unknown.
    virtual qint64 duration() const = 0;
};

} // namespace kolvi
