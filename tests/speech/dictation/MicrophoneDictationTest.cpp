/*
 * Runs dictation against an audio device, with a second thread playing samples into the microphone
 * while the test's own thread waits with its event loop turning. The first test takes a
 * push-to-talk request from generated speech through capture and recognition to the submitted
 * text. The second looks at the capture alone: on which thread its buffers arrive, and that they
 * end with stop(). In both, playing begins once capture has opened, so the start of the sound
 * isn't lost.
 */
#include "TestSpeech.h"
#include "support/TestMediaLibrary.h"

#include "speech/dictation/AppleSpeechTranscriptionProvider.h"
#include "speech/dictation/MicrophoneCapture.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "speech/dictation/SystemDictationPermissions.h"
#include "support/TestDesktop.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kolvi;
using kolvi::test::playIntoMicrophone;

TEST(DictationWithMicrophone, SpokenRequestThroughTheMicrophoneBecomesTheFinalText)
{
    KOLVI_REQUIRE(Audio);
    QTemporaryDir folder;
    QString error;
    const auto speech =
        test::makeTestSpeech(QStringLiteral("open the terminal and list my files"), folder.path(), &error);
    ASSERT_TRUE(speech) << error.toStdString();

    PoclaDictationManager engine(PoclaDictationManager::Dependencies{
        std::make_unique<AppleSpeechTranscriptionProvider>(), std::make_unique<MicrophoneCapture>(test::mediaLibrary()),
        std::make_unique<SystemDictationPermissions>(test::mediaLibrary()), &Clock::system()});
    // Keeps the peak, because the meter has dropped again by the time this is checked.
    qreal loudest = 0;
    QObject::connect(&engine, &PoclaDictationManager::currentAudioPowerLevelChanged, &engine,
                     [&] { loudest = std::max(loudest, engine.currentAudioPowerLevel()); });
    QStringList submits;
    auto start = engine.startShortcutDictation({}, {{}, [&](const QString& text) { submits << text; }});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine.isRecordingFromKeyboardShortcut() && !engine.isPreparingToRecord(); }, 10'000))
        << engine.lastErrorMessageText().toStdString();

    const QByteArray silence(9600, '\0'); // 0.3 s
    std::atomic<bool> played = false;
    // Four times 0.3 s gives 1.2 s of quiet, in which the meter can fall below 0.05 after the last
    // word.
    const QByteArray pause = silence + silence + silence + silence;
    std::thread player(playIntoMicrophone, silence + speech->data() + pause, std::ref(played));
    // Kept instead of asserted at once: a failed ASSERT returns from the test, and destroying a
    // thread that has not been joined terminates the program.
    const bool finishedPlaying = QTest::qWaitFor([&] { return played.load(); }, 30'000);
    player.join();
    ASSERT_TRUE(finishedPlaying);
    // The user lets go once the meter has risen with the request and fallen back after it: the
    // request has reached the program. A pause between words is too short to bring it that low.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loudest > 0.2 && engine.currentAudioPowerLevel() < 0.05; }, 30'000))
        << "loudest " << loudest << ", now " << engine.currentAudioPowerLevel();

    engine.stopDictation(PoclaDictationStartSource::keyboardShortcut);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !submits.isEmpty(); }, 15'000));
    ASSERT_EQ(submits.size(), 1);
    EXPECT_TRUE(submits[0].contains(QStringLiteral("terminal"))) << submits[0].toStdString();
    EXPECT_TRUE(submits[0].contains(QStringLiteral("open"))) << submits[0].toStdString();
    EXPECT_GT(loudest, 0.2) << "the level meter follows the microphone";
    EXPECT_FALSE(engine.isDictationBusy());
}

TEST(MicrophoneCapture, OpensOffTheCallersThreadAndDeliversNothingOnceStopped)
{
    KOLVI_REQUIRE(Audio);
    MicrophoneCapture capture(test::mediaLibrary());
    QThread* const callers = QThread::currentThread();
    std::atomic<int> buffers = 0;
    std::atomic<bool> deliveredOnCallersThread = false;
    // Empty until start() has returned; then the inner value is empty if the device opened, or
    // holds the error.
    std::optional<std::optional<Error>> opened;
    // The captures live in this lambda object, not in the coroutine, so it needs a name and has to
    // outlive the suspended task.
    auto open = [&]() -> QCoro::Task<> {
        opened = co_await capture.start([&](const AudioBuffer&) {
            ++buffers;
            deliveredOnCallersThread = deliveredOnCallersThread || QThread::currentThread() == callers;
        });
    };
    QCoro::Task<> opening = open();
    EXPECT_FALSE(opened) << "start returned before the device was open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 10'000));
    ASSERT_FALSE(opened->has_value()) << (*opened)->description.toStdString();

    std::atomic<bool> played = false;
    // 1.5 s of silence: what is left once capture stops still fits the pipe's buffer.
    std::thread player(playIntoMicrophone, QByteArray(48000, '\0'), std::ref(played));
    const bool delivering = QTest::qWaitFor([&] { return buffers > 5; }, 10'000);
    capture.stop();
    // Read after stop() has returned, while the player may still be writing. A buffer delivered
    // later would raise the count above this one during the wait below.
    const int atStop = buffers;
    const bool finishedPlaying = QTest::qWaitFor([&] { return played.load(); }, 30'000);
    player.join();
    ASSERT_TRUE(delivering);
    ASSERT_TRUE(finishedPlaying);
    EXPECT_EQ(buffers, atStop);
    EXPECT_FALSE(deliveredOnCallersThread);
}
