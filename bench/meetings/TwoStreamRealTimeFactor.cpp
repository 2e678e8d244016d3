// Prints how fast both sides of a meeting are recognized when they run at once: each recognizer's
// real-time factor (decoding time / audio duration; the goal is 0.3 or less), both as the time it
// took and as the processor time its thread used (the same on an idle machine; the second holds
// on a busy one), and the longest the main thread went without running its event loop meanwhile
// (it never waits for audio).
// Run: build/bin/bench_meetings_rtf [sentences]

#include "TestSpeech.h"

#include "meetings/PocketSphinxMeetingEngine.h"
#include "meetings/SourceFeed.h"
#include "speech/dictation/PocketSphinxDecoder.h"
#include "support/RunUserFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

#include <time.h>

using namespace kolvi;

namespace {

// Hands the feed whatever the bench pushes, on the bench's thread.
class PushedCapture : public AudioCapture {
public:
    QCoro::Task<std::optional<Error>> start(BufferHandler handler) override
    {
        this->handler = std::move(handler);
        co_return std::nullopt;
    }
    void stop() override { }
    BufferHandler handler;
};

// Adds up the processor time its thread spends recognizing.
class TimedRecognizer : public UtteranceRecognizer {
public:
    TimedRecognizer(std::unique_ptr<UtteranceRecognizer> recognizer, std::atomic<qint64>& cpuNs)
        : m_recognizer(std::move(recognizer))
        , m_cpuNs(cpuNs)
    {
    }
    bool load() override { return m_recognizer->load(); }
    QStringList process(const QByteArray& samples) override
    {
        return timed([&] { return m_recognizer->process(samples); });
    }
    QStringList finish() override
    {
        return timed([&] { return m_recognizer->finish(); });
    }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    template <typename Work> QStringList timed(Work work)
    {
        const qint64 before = threadCpuNs();
        QStringList texts = work();
        m_cpuNs += threadCpuNs() - before;
        return texts;
    }

    std::unique_ptr<UtteranceRecognizer> m_recognizer;
    std::atomic<qint64>& m_cpuNs;
};

struct Side {
    std::atomic<qint64> cpuNs = 0;
    std::unique_ptr<SourceFeed> feed;
    PushedCapture* capture = nullptr;
    qint64 finishedAtNs = 0;
    int utterances = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const kolvi::test::RunUserFolders userFolders;
    QCoreApplication app(argc, argv);
    const int sentences = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 6;

    QTemporaryDir folder;
    QString error;
    const auto spoken =
        test::makeTestSpeech(QStringLiteral("open the terminal and list my files"), folder.path(), &error);
    if (!spoken) {
        std::fprintf(stderr, "no test speech: %s\n", qPrintable(error));
        return 1;
    }
    // Sentences with a second of silence after each, as people pause in a meeting.
    QByteArray audio;
    for (int i = 0; i < sentences; ++i)
        audio += spoken->data() + QByteArray(32000, '\0');
    const double audioSeconds = double(audio.size()) / 32000.0;

    const PocketSphinxMeetingEngine engine(PocketSphinxDecoder::defaultModelRoot());
    const QLocale locale(QStringLiteral("en_US"));
    Side sides[2];
    for (Side& side : sides) {
        auto capture = std::make_unique<PushedCapture>();
        side.capture = capture.get();
        auto recognizer = engine.recognizer(locale);
        if (!recognizer) {
            std::fprintf(stderr, "the en-us model is not installed\n");
            return 1;
        }
        side.feed = std::make_unique<SourceFeed>(MeetingSpeaker::others, std::move(capture),
                                                 std::make_unique<TimedRecognizer>(std::move(recognizer), side.cpuNs),
                                                 SourceFeed::Admission{}, audio.size() + 1);
        QObject::connect(side.feed.get(), &SourceFeed::heard, [&side](const QString&) { ++side.utterances; });
        if (!QCoro::waitFor(side.feed->loadRecognizer())) {
            std::fprintf(stderr, "the model doesn't load\n");
            return 1;
        }
        QCoro::waitFor(side.feed->openCapture());
    }

    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    qint64 longestStallNs = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStallNs = std::max(longestStallNs, now - lastTickNs);
        lastTickNs = now;
    });
    for (Side& side : sides)
        QObject::connect(side.feed.get(), &SourceFeed::finished, [&] { side.finishedAtNs = clock.nsecsElapsed(); });

    clock.start();
    ticker.start();
    // Both sides arrive at once, in capture-sized blocks, as fast as the feeds take them.
    std::vector<std::thread> pushers;
    for (Side& side : sides) {
        pushers.emplace_back([&audio, capture = side.capture] {
            for (qsizetype at = 0; at < audio.size(); at += 2048)
                capture->handler(AudioBuffer::fromInt16(audio.mid(at, 2048), 16000, 1));
        });
    }
    for (std::thread& pusher : pushers)
        pusher.join();
    for (Side& side : sides) {
        side.feed->closeCapture();
        side.feed->finish();
    }
    const bool done = QTest::qWaitFor([&] { return sides[0].finishedAtNs > 0 && sides[1].finishedAtNs > 0; },
                                      int(audioSeconds * 5000));
    ticker.stop();
    if (!done) {
        std::fprintf(stderr, "the recognizers did not finish within five times real time\n");
        return 1;
    }
    std::printf("two meeting streams of %.1f s each, recognized at once\n", audioSeconds);
    for (int i = 0; i < 2; ++i)
        std::printf("recognizer %d: real-time factor %.3f by the clock, %.3f by processor time (goal <= 0.3), "
                    "%d utterances\n",
                    i + 1, double(sides[i].finishedAtNs) / 1e9 / audioSeconds,
                    double(sides[i].cpuNs) / 1e9 / audioSeconds, sides[i].utterances);
    std::printf("longest main-thread stall: %.1f ms (timer every 5 ms)\n", double(longestStallNs) / 1e6);
    return 0;
}
