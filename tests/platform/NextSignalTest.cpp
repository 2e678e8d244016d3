#include "platform/NextSignal.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

QCoro::Task<> countNextRename(QObject* sender, int& resumed)
{
    NextSignal renamed(sender, &QObject::objectNameChanged);
    co_await renamed;
    ++resumed;
}

} // namespace

// Signals that come together, as when a reply replaced by another stops and the next one starts
// playing: the waiting coroutine runs once, after the emitter is done, and finishes; the later
// signal's queued call then finds nothing of it to resume (a freed awaiter under the sanitizers).
TEST(NextSignal, ResumesOnceAfterTheEmitterForSignalsThatCameTogether)
{
    QObject sender;
    int resumed = 0;
    QCoro::Task<> waiting = countNextRename(&sender, resumed);
    sender.setObjectName(QStringLiteral("stopped"));
    sender.setObjectName(QStringLiteral("playing"));
    EXPECT_EQ(resumed, 0) << "resumed inside the emission";

    QCoro::waitFor(waiting);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(resumed, 1);

    QCoro::Task<> next = countNextRename(&sender, resumed);
    sender.setObjectName(QStringLiteral("stopped again"));
    QCoro::waitFor(next);
    EXPECT_EQ(resumed, 2);
}
