#pragma once

class QIODevice;

namespace kolvi {

// The default input, open and capturing. Read, stopped and destroyed on the thread that opened it.
class SoundInput {
public:
    virtual ~SoundInput() = default;
    // What has been captured and not yet read; it announces more with readyRead.
    virtual QIODevice* device() = 0;
    virtual void stop() = 0;
};

} // namespace kolvi
