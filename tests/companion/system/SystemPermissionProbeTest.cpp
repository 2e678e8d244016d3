/*
 * Checks when the permission probe asks the desktop and when it answers from what it already
 * knows. The first tests use the real desktop; the later ones pass in their own checks and their
 * own change feed. Those checks run on a worker thread, which semaphores can hold up while the GUI
 * thread runs on. A result is held once the changes are being followed, every permission is
 * granted and no change was announced during the read.
 */
#include "companion/system/SystemPermissionProbe.h"
#include "support/FinishTask.h"
#include "support/TestDesktop.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace kolvi;

TEST(SystemPermissionProbe, TheTestDesktopGrantsEveryPermission)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(Accessibility);
    KOLVI_REQUIRE(Audio);
    SystemPermissionProbe probe;
    const CompanionPermissions first = test::finish(probe.readPermissions());
    EXPECT_TRUE(first.accessibility);
    EXPECT_TRUE(first.screenRecording);
    EXPECT_TRUE(first.microphone);
    EXPECT_TRUE(test::finish(probe.readPermissions()).microphone) << "a microphone that opened once stays usable";
    // Not awaited on purpose: a held answer is complete as soon as the call returns, whereas a
    // read through the worker would still be pending here.
    QCoro::Task<CompanionPermissions> held = probe.readPermissions();
    EXPECT_TRUE(held.isReady()) << "nothing changed on the desktop: the answers hold";
    EXPECT_TRUE(test::finish(std::move(held)).accessibility);
}

TEST(SystemPermissionProbe, WithoutADisplayAccessibilityIsNotTrusted)
{
    // The variable belongs to the whole process, so it is put back for the tests that run after
    // this one.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9999");
    SystemPermissionProbe probe;
    EXPECT_FALSE(test::finish(probe.readPermissions()).accessibility);
    qputenv("DISPLAY", display);
}

TEST(SystemPermissionProbe, TheDesktopIsAskedOffTheGuiThreadWhileTheGuiThreadGoesOn)
{
    QSemaphore microphoneMayAnswer;
    // Lets the worker go even when the test ends early.
    const std::shared_ptr<void> answerAtTheEnd(nullptr, [&](void*) { microphoneMayAnswer.release(); });
    // Atomic because the worker writes it while the GUI thread polls it.
    std::atomic<QThread*> askedOn = nullptr;
    auto probe = std::make_unique<SystemPermissionProbe>(
        SystemPermissionProbe::Checks{[] { return true; }, [] { return true; },
                                      [&] {
                                          askedOn = QThread::currentThread();
                                          microphoneMayAnswer.acquire(); // a sound server that takes its time
                                          return true;
                                      },
                                      [] { return true; }},
        [](QObject*, const std::function<void()>&) {});
    std::optional<CompanionPermissions> answer;
    // The lambda has a name because its captures live in the closure object, not in the coroutine
    // frame. A temporary would be gone when the suspended read resumes and stores its answer.
    auto read = [&]() -> QCoro::Task<> { answer = co_await probe->readPermissions(); };
    QCoro::Task<> reading = read();

    ASSERT_TRUE(QTest::qWaitFor([&] { return askedOn != nullptr; }, 5000));
    EXPECT_NE(askedOn.load(), QCoreApplication::instance()->thread());
    EXPECT_FALSE(answer) << "the read returned to the GUI thread before the desktop answered";
    // The GUI thread's events keep running meanwhile.
    bool ranMeanwhile = false;
    // Queued, so it cannot run inside this call: it needs a turn of the GUI thread's event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ranMeanwhile = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranMeanwhile; }, 1000));

    microphoneMayAnswer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(answer->accessibility && answer->microphone);
}

namespace {

// Checks that count how often the desktop is asked, with answers the test sets, and a change
// feed the test announces through. With slow set, each answer waits for the test to let it go.
struct CountedDesktop {
    // The checks run on the worker while the test reads and sets these from its own thread, hence
    // the atomics.
    std::atomic<int> asked = 0;
    std::atomic<bool> microphone = true;
    bool slow = false;
    QSemaphore mayAnswer;
    std::function<void()> announce;

    // The checks and the feed capture this object, so the desktop has to outlive the probe. The
    // tests declare it first for that reason.
    std::unique_ptr<SystemPermissionProbe> probe()
    {
        auto granted = [] { return true; };
        auto accessibility = [this] {
            if (slow)
                mayAnswer.acquire();
            // Counted after the wait, so a check that is still held up does not show in the count.
            // The comma makes the lambda return true.
            return ++asked, true;
        };
        return std::make_unique<SystemPermissionProbe>(
            SystemPermissionProbe::Checks{accessibility, granted, [this] { return microphone.load(); }, granted},
            [this](QObject*, std::function<void()> onChange) { announce = std::move(onChange); });
    }
};

} // namespace

TEST(SystemPermissionProbe, GrantedAnswersHoldWithoutAskingTheDesktopUntilItAnnouncesAChange)
{
    // The count runs 1 and 2 for the first two reads, stays at 2 while held, goes to 3 and 4 while
    // the microphone is missing, and to 5 once it is back.
    CountedDesktop desktop;
    const std::unique_ptr<SystemPermissionProbe> probe = desktop.probe();
    test::finish(probe->readPermissions());
    ASSERT_TRUE(desktop.announce) << "the changes are followed once the first read returned";
    test::finish(probe->readPermissions());
    EXPECT_EQ(desktop.asked, 2) << "the first read came before the changes were followed: it never holds";

    QCoro::Task<CompanionPermissions> idle = probe->readPermissions();
    EXPECT_TRUE(idle.isReady()) << "a held answer needs no worker and no event";
    EXPECT_TRUE(test::finish(std::move(idle)).microphone);
    EXPECT_EQ(desktop.asked, 2);

    desktop.microphone = false;
    desktop.announce();
    EXPECT_FALSE(test::finish(probe->readPermissions()).microphone)
        << "an announcement sends the next read to the desktop";
    test::finish(probe->readPermissions());
    EXPECT_EQ(desktop.asked, 4) << "while a permission is missing every read asks again";

    // No announcement is needed here: with a permission missing nothing is held, so the next read
    // finds the change by itself.
    desktop.microphone = true;
    EXPECT_TRUE(test::finish(probe->readPermissions()).microphone);
    test::finish(probe->readPermissions());
    EXPECT_EQ(desktop.asked, 5) << "granted again, the answers hold again";
}

TEST(SystemPermissionProbe, AChangeAnnouncedWhileTheDesktopAnswersKeepsThatReadFromHolding)
{
    CountedDesktop desktop;
    desktop.slow = true;
    // Lets the worker go even when the test ends early.
    const std::shared_ptr<void> answerAtTheEnd(nullptr, [&](void*) { desktop.mayAnswer.release(10); });
    const std::unique_ptr<SystemPermissionProbe> probe = desktop.probe();
    // One permit lets exactly one read through. The next read therefore blocks in its check until
    // the test releases another, and the change is announced in that gap.
    desktop.mayAnswer.release();
    test::finish(probe->readPermissions());

    std::optional<CompanionPermissions> answer;
    auto read = [&]() -> QCoro::Task<> { answer = co_await probe->readPermissions(); };
    QCoro::Task<> reading = read();
    desktop.announce();
    desktop.mayAnswer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(answer->accessibility && answer->microphone);

    // The third read needs a permit of its own because it asks the desktop again. Had the second
    // answer been held, the count would stay at 2.
    desktop.mayAnswer.release();
    test::finish(probe->readPermissions());
    EXPECT_EQ(desktop.asked, 3) << "the read the change overlapped was not held: the next one asked again";
}
