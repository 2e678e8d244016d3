#pragma once

#include "platform/Error.h"
#include "speech/dictation/AudioBuffer.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace kolvi {

// The microphone as the dictation engine uses it: start() delivers captured buffers of about 1024
// frames to the handler on a capture thread of its own until stop() returns. Neither call waits for
// the sound server on the caller's thread.
class AudioCapture {
public:
    using BufferHandler = std::function<void(const AudioBuffer&)>;

    virtual ~AudioCapture() = default;
    // Replaces any handler an earlier start left behind. Ends once the device is open: an error
    // when capture can't start.
    virtual QCoro::Task<std::optional<Error>> start(BufferHandler handler) = 0;
    // Stops capture; the handler is not called once this returns.
    virtual void stop() = 0;
    // Stops capture once what was captured up to this call has been handed to the handler, and
    // ends then; the handler is not called after that. A stop() meanwhile drops what is left. A
    // capture that hands everything on as it comes has nothing left to hand on.
    virtual QCoro::Task<> finish()
    {
        stop();
        co_return;
    }
};

} // namespace kolvi
