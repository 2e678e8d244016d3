#pragma once

#include "companion/turn/TurnMode.h"
#include "companion/turn/TurnRequest.h"
#include "platform/Result.h"
#include "speech/capture/CompanionScreenCapture.h"

#include <QList>
#include <QString>

namespace kolvi {

// What an assembled turn hands on to the reply handling, or to the error handling.
struct TurnOutcome {
    // Cancelled before its request went out: nothing more is done, nothing is logged.
    bool endedBeforeRequest = false;
    // The request as the turn started from it.
    TurnRequest request;
    TurnMode mode = TurnMode::agentLoop;
    // The screenshots the model saw, in the order their images were sent; none with a region crop.
    QList<CompanionScreenCapture> keptScreens;
    // Tag coordinates of the answer are screenshot pixels to be mapped onto the screens.
    bool usesScreenCoordinates = false;
    // The model's answer text, or the failure or cancellation of the model call.
    Result<QString> reply = Result<QString>::cancelled();
    double elapsedSeconds = 0;
};

} // namespace kolvi
