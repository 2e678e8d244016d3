#pragma once

#include "companion/turn/ScreenCaptureRace.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QList>

#include <coroutine>
#include <memory>

namespace kolvi {

// The first attempt at a turn's screenshots, made before the turn knows its request: the release
// of a talk chord starts it while the recogniser is still finishing the text. It is the race's
// attempt, under the same time limit. One turn takes its screens; dropping it ends a capture still
// running.
class PreparedScreenCapture {
public:
    // Starts the attempt at once.
    PreparedScreenCapture(ScreenCaptureRace& race, ScreenCaptureRace::Capture capture);
    ~PreparedScreenCapture();
    PreparedScreenCapture(const PreparedScreenCapture&) = delete;
    PreparedScreenCapture& operator=(const PreparedScreenCapture&) = delete;

    // The screens the attempt gave, none when it gave nothing; the second call gets none. cancel
    // ends the attempt and the wait at once.
    QCoro::Task<QList<CompanionScreenCapture>> takeScreens(CancelTokenPtr cancel);

private:
    // Shared with the running attempt, which may end after its holder has gone.
    struct Attempt {
        bool ended = false;
        QList<CompanionScreenCapture> screens;
        std::coroutine_handle<> waiter;
        void end(QList<CompanionScreenCapture> result);
    };
    struct EndAwaiter {
        std::shared_ptr<Attempt> attempt;
        bool await_ready() const noexcept { return attempt->ended; }
        void await_suspend(std::coroutine_handle<> handle) { attempt->waiter = handle; }
        QList<CompanionScreenCapture> await_resume() const { return std::move(attempt->screens); }
    };
    static QCoro::Task<> run(QCoro::Task<QList<CompanionScreenCapture>> attempt, std::shared_ptr<Attempt> into);

    CancelTokenPtr m_cancel;
    std::shared_ptr<Attempt> m_attempt;
};

} // namespace kolvi
