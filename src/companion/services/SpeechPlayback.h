#pragma once

#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QString>

namespace kolvi {

// The speech of replies as the coordinator uses it: start speaking a text, and see whether the
// current reply is still playing and how long it lasts.
class SpeechPlayback {
public:
    virtual ~SpeechPlayback() = default;

    // Succeeds once the speech has started playing.
    virtual QCoro::Task<Result<>> speak(QString text, CancelTokenPtr cancel) = 0;
    // Cuts off the reply playing, if any.
    virtual void stop() = 0;
    // A player of the current or last reply exists.
    virtual bool hasPlayer() const = 0;
    virtual bool isPlaying() const = 0;
    // Seconds of the current reply; 0 without one.
    virtual double duration() const = 0;
};

} // namespace kolvi
