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
}

TEST(SystemPermissionProbe, WithoutADisplayAccessibilityIsNotTrusted)
{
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
    std::atomic<QThread*> askedOn = nullptr;
    auto probe = std::make_unique<SystemPermissionProbe>(
        SystemPermissionProbe::Checks{[] { return true; }, [] { return true; },
                                      [&] {
                                          askedOn = QThread::currentThread();
                                          microphoneMayAnswer.acquire(); // a sound server that takes its time
                                          return true;
                                      },
                                      [] { return true; }});
    std::optional<CompanionPermissions> answer;
    auto read = [&]() -> QCoro::Task<> { answer = co_await probe->readPermissions(); };
    QCoro::Task<> reading = read();

    ASSERT_TRUE(QTest::qWaitFor([&] { return askedOn != nullptr; }, 5000));
    EXPECT_NE(askedOn.load(), QCoreApplication::instance()->thread());
    EXPECT_FALSE(answer) << "the read returned to the GUI thread before the desktop answered";
    // The GUI thread's events keep running meanwhile.
    bool ranMeanwhile = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ranMeanwhile = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranMeanwhile; }, 1000));

    microphoneMayAnswer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(answer->accessibility && answer->microphone);
}
