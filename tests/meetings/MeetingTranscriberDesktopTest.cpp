/*
 * Runs the real captures against a desktop's sound server, with speech synthesised for the test.
 * The first test plays one sentence into the speaker sink and another into the microphone and
 * looks for a segment from each side; counting the server's record streams before, during and
 * after shows that both were opened and closed. The other tests check the reason given when the
 * media library or the source is missing. Waits use QTest::qWaitFor, which keeps Qt's event loop
 * running meanwhile.
 */
#include "TestSpeech.h"

#include "core/YorbDebugLog.h"
#include "meetings/MeetingSupport.h"
#include "meetings/PulseRecordStream.h"
#include "meetings/YorbMeetingTranscriber.h"
#include "speech/dictation/MicrophoneCapture.h"
#include "support/FinishTask.h"
#include "support/TestDesktop.h"
#include "support/TestMediaLibrary.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kolvi;

namespace {

// Record streams the sound server has open, of any program.
int recordStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    // A pactl that can't be started or doesn't end in ten seconds gives -1 and not 0, which would
    // read as no streams open.
    if (!pactl.waitForFinished(10'000))
        return -1;
    // The short form prints one line for each stream; skipping empty parts keeps the last newline
    // from counting as one more.
    return int(QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// Plays a sentence of the desktop's speech synthesiser into the speaker sink; false on failure.
bool playIntoSpeaker(const QString& text, const QString& folder, QString* error)
{
    const QString wav = folder + QStringLiteral("/others.wav");
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wav, text});
    if (!espeak.waitForFinished(30'000) || espeak.exitCode() != 0) {
        *error = QStringLiteral("espeak-ng failed: ") + QString::fromLocal8Bit(espeak.readAllStandardError());
        return false;
    }
    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {QStringLiteral("--device=speaker"), wav});
    // paplay ends once the file has been played, so true means that the sentence has gone through
    // the sink.
    if (!paplay.waitForFinished(60'000) || paplay.exitCode() != 0) {
        *error = QStringLiteral("paplay failed: ") + QString::fromLocal8Bit(paplay.readAllStandardError());
        return false;
    }
    return true;
}

bool hasSegmentOf(const QList<MeetingSegment>& segments, MeetingSpeaker speaker)
{
    return std::any_of(segments.begin(), segments.end(),
                       [&](const MeetingSegment& segment) { return segment.speaker == speaker; });
}

} // namespace

TEST(MeetingTranscriberDesktop, HearsTheSpeakerAndTheMicrophoneAndStopEndsBothStreams)
{
    KOLVI_REQUIRE(Audio);
    QTemporaryDir folder;
    QString error;
    const auto mine =
        test::makeTestSpeech(QStringLiteral("open the terminal and list my files"), folder.path(), &error);
    ASSERT_TRUE(mine) << error.toStdString();

    MeetingSupport support;
    EXPECT_TRUE(test::finish(support.refresh())) << "the model and the sound server are there";

    // Other programs may be recording too, so later counts are compared with this one and not with
    // fixed numbers.
    const int streamsBefore = recordStreams();
    YorbDebugLog log(folder.path(), Clock::system());
    YorbMeetingTranscriber transcriber(YorbMeetingTranscriber::systemDependencies(nullptr, log));
    const Result<> started = test::finish(transcriber.start());
    ASSERT_TRUE(started.isSuccess()) << started.error().description.toStdString();
    // One stream is the microphone's and one the speaker monitor's: with 1 open before, the wait
    // is for 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordStreams() == streamsBefore + 2; }, 10'000));

    // The speaker's words end in the monitor's silence, which closes the utterance.
    ASSERT_TRUE(playIntoSpeaker(QStringLiteral("The quarterly report is ready for review."), folder.path(), &error))
        << error.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasSegmentOf(transcriber.segments(), MeetingSpeaker::others); }, 30'000));

    const QByteArray silence(16000, '\0'); // half a second
    std::atomic<bool> played = false;
    // The player gets its own thread so that this one can keep the event loop running while the
    // words sound. std::thread copies its arguments, hence std::ref; the second of silence at the
    // end lets the utterance close.
    std::thread player(test::playIntoMicrophone, silence + mine->data() + silence + silence, std::ref(played));
    const bool finishedPlaying = QTest::qWaitFor([&] { return played.load(); }, 60'000);
    // Joined before the assertion, also after a timeout: returning with the thread still joinable
    // would terminate the whole program.
    player.join();
    ASSERT_TRUE(finishedPlaying);

    const auto recording = test::finish(transcriber.stop());
    ASSERT_TRUE(recording);
    EXPECT_TRUE(hasSegmentOf(recording->segments, MeetingSpeaker::others));
    EXPECT_TRUE(hasSegmentOf(recording->segments, MeetingSpeaker::you));
    // The recognized wording is printed for the reader and not checked; the checks go only as far
    // as who spoke.
    for (const MeetingSegment& segment : recording->segments)
        std::printf("%s: %s\n", qPrintable(rawValue(segment.speaker)), qPrintable(segment.text));
    EXPECT_FALSE(transcriber.isRecording());
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordStreams() == streamsBefore; }, 10'000))
        << "both record streams end with the meeting";
}

// Without the media library neither the microphone nor a record stream can start: each says why.
TEST(MeetingCaptures, WithoutTheMediaLibraryEachStartFailsWithItsReason)
{
    MediaLibrary missing(QStringLiteral("/nonexistent/kolvi-media.so"), [](const QString&) {});
    EXPECT_FALSE(PulseRecordStream::serverReachable(std::chrono::seconds(5), missing));
    MicrophoneCapture microphone(missing);
    PulseRecordStream monitor(PulseRecordStream::defaultMonitor, QByteArrayLiteral("test"), missing);
    // Both are driven through AudioCapture, the interface they share, and stop is called even
    // after a start that failed.
    for (AudioCapture* capture : std::initializer_list<AudioCapture*>{&microphone, &monitor}) {
        const std::optional<Error> failed = test::finish(capture->start([](const AudioBuffer&) {}));
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->description, missing.loadError());
        EXPECT_FALSE(failed->description.isEmpty());
        capture->stop();
    }
}

// A source the sound server doesn't have fails the start with the server's reason, and the
// stream can be started again on a source it has.
TEST(PulseRecordStreamDesktop, AMissingSourceFailsTheStartWithTheServersReason)
{
    KOLVI_REQUIRE(Audio);
    EXPECT_TRUE(PulseRecordStream::serverReachable(std::chrono::seconds(5), test::mediaLibrary()));
    PulseRecordStream missing(QByteArrayLiteral("no-such-source"), QByteArrayLiteral("test"), test::mediaLibrary());
    const std::optional<Error> failed = test::finish(missing.start([](const AudioBuffer&) {}));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->description.startsWith(QStringLiteral("The recording can't be started: ")))
        << failed->description.toStdString();

    PulseRecordStream monitor(PulseRecordStream::defaultMonitor, QByteArrayLiteral("test"), test::mediaLibrary());
    std::atomic<int> buffers = 0;
    const std::optional<Error> opened = test::finish(monitor.start([&](const AudioBuffer& buffer) {
        // Buffers in another format aren't counted, so the wait below also proves 16 kHz mono. The
        // counter is atomic and so holds if the handler runs on another thread.
        if (buffer.format().sampleRate() == 16000 && buffer.format().channelCount() == 1)
            ++buffers;
    }));
    ASSERT_FALSE(opened) << opened->description.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return buffers > 3; }, 10'000)) << "the idle speaker's silence arrives";
    // The handler refers to buffers, which is declared after monitor and so destroyed first; the
    // stream has to stop before that.
    monitor.stop();
}
