#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "speech/capture/CompanionScreenCapture.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>

namespace kolvi {

// The screenshots of a turn, taken under a time limit: each attempt races the capture against a
// timer, and an attempt that gives nothing is tried once more after a short pause. A capture that
// is still running when its timer fires is left to finish on its own and its pictures are dropped,
// so the limit holds whatever the capture does.
class ScreenCaptureRace : public QObject {
    Q_OBJECT
public:
    using Capture = std::function<QCoro::Task<Result<QList<CompanionScreenCapture>>>()>;

    static constexpr std::chrono::milliseconds attemptLimit{4000};
    static constexpr std::chrono::milliseconds retryPause{500};
    // The longest side of a turn's screenshot.
    static constexpr int maxDimension = 1568;

    explicit ScreenCaptureRace(Clock& clock, QObject* parent = nullptr);

    // The screens capture gives, or none when both attempts failed or ran out of time; none at once
    // when cancel fires or the race goes away.
    QCoro::Task<QList<CompanionScreenCapture>> captureScreensForTurn(Capture capture, CancelTokenPtr cancel);
    // One attempt alone: the screens, or none when the capture failed, gave nothing, ran out of time
    // or was cancelled.
    QCoro::Task<QList<CompanionScreenCapture>> attempt(Capture capture, CancelTokenPtr cancel);
    // The second attempt, after the pause, of a race whose first one gave nothing.
    QCoro::Task<QList<CompanionScreenCapture>> retry(Capture capture, CancelTokenPtr cancel);

private:
    Clock& m_clock;
};

} // namespace kolvi
