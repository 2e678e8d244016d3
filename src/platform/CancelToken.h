#pragma once

#include <QObject>
#include <memory>

namespace kolvi {

// Cancellation of one long task. cancel() aborts what the task has bound to the token (network
// replies, processes, timers) and the task ends at its next suspension point; an error that
// follows a cancel counts as a cancellation, never as a failure.
class CancelToken : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool cancelled READ isCancelled NOTIFY cancelledChanged)
public:
    static std::shared_ptr<CancelToken> create();

    bool isCancelled() const { return m_cancelled; }
    void cancel();

signals:
    void cancelledChanged();
    void cancelled();

private:
    bool m_cancelled = false;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;

} // namespace kolvi
