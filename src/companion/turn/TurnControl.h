#pragma once

#include "companion/turn/TurnRequest.h"
#include "platform/CancelToken.h"

#include <QString>

namespace kolvi {

// What the parts of a turn ask of the turn as a whole: its start and end, the watchdog that keeps
// it from hanging, the overlay's hide after it, and the system voice that stands in for the speech
// service. The coordinator answers; main thread only.
class TurnControl {
public:
    virtual ~TurnControl() = default;

    // Starts the request as the current response task.
    virtual void startTurn(TurnRequest request) = 0;
    virtual void cancelCurrentTurn() = 0;
    // Ends the reply, its preamble and acknowledgment, the agent's task and the speech.
    virtual void silenceCompanion() = 0;
    // Whatever runs now ends (its watchdog included) and a presentation becomes the current response
    // task; it gives the task back when it ends on its own.
    virtual CancelTokenPtr takeOverResponseTask() = 0;
    virtual void finishResponseTask(const CancelTokenPtr& task) = 0;
    // No newer turn has started since the one that holds this token.
    virtual bool isCurrentTurn(const CancelTokenPtr& task) const = 0;
    // A turn task is under way.
    virtual bool isTurnRunning() const = 0;
    // After a dictation left busy: the turn and its watchdog end, the agent is reset, idle.
    virtual void resetAfterStuckDictation() = 0;

    // Returns the voice state to idle should the turn hang; each model call gives it its full time.
    virtual void armVoiceStateWatchdog() = 0;
    virtual void cancelVoiceStateWatchdog() = 0;
    // The overlay goes once speech and pointing are over, unless the companion pointer stays.
    virtual void scheduleTransientOverlayHide() = 0;
    virtual void cancelTransientOverlayHide() = 0;
    // Stops the reply speaking now.
    virtual void cutSpeech() = 0;
    // Starts at once and is never awaited; the turn's end brings the state back to idle.
    virtual void speakWithSystemVoice(const QString& text) = 0;
    // The same, for words the companion's stop lets finish: the apology of a turn whose sign-in
    // ended, which the stop at the sign-out follows at once.
    virtual void speakPastStop(const QString& text) = 0;
};

} // namespace kolvi
