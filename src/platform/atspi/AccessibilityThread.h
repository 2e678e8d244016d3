#pragma once

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <type_traits>

namespace kolvi {

// The one thread on which the program talks AT-SPI: a walk of another application's tree can take
// long, and the GUI thread never waits for it (nor could it walk our own tree: that deadlocks).
// AT-SPI runs on a GLib main context of this thread's own, so the GUI thread's event loop never
// dispatches its messages.
namespace AccessibilityThread {
// Runs work on the thread, after the work posted before it.
void post(std::function<void()> work);

// Runs work on the thread and hands its result back through a future.
template <typename Work> QFuture<std::invoke_result_t<Work>> run(Work work)
{
    using Value = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Value>>();
    QFuture<Value> future = promise->future();
    promise->start();
    post([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
} // namespace AccessibilityThread

} // namespace kolvi
