#pragma once

#include <QCoroTask>
#include <QObject>

namespace kolvi {

// Lets a main-thread task run to its end on its own. The task is kept until it ends, while the
// caller goes on at once; owner is the object it works for (none for a task that only holds
// shared state), and nothing is called back into an owner that is gone by then. The task itself
// checks that its owner lives after each suspension (ifOwnerLives) and ends through its token.
inline void runDetached(QCoro::Task<> task, const QObject* owner)
{
    QCoro::connect(std::move(task), owner, [] {});
}

} // namespace kolvi
