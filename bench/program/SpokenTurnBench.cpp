// Prints what a spoken turn costs the real binary, as medians over repeated push-to-talk turns of
// a 3 s utterance played into the test desktop's microphone: from the release of Ctrl+Alt to the
// last byte of the turn's "/chat" request on the fake proxy, beside the recogniser's own end of
// utterance on the same audio (the floor of that figure); and the program's resident memory once
// its first on-device dictation is over, and where it lies, beside the recogniser alone having
// decoded the same audio in a minimal process (bench_recogniser_alone). The memory is taken twice:
// on a first run, whose cache is empty (the recogniser makes its cut dictionary there), and again
// after a restart on the cache that run left.
// Run: scripts/test-desktop build/bin/bench_spoken_turn [turns] [program]

#include "BenchFigures.h"
#include "SignedInProgram.h"
#include "TestSpeech.h"

#include "speech/dictation/PocketSphinxDecoder.h"
#include "support/RunUserFolders.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace kolvi;
using namespace kolvi::test;
using namespace kolvi::bench;
using Clock = std::chrono::steady_clock;

namespace {

const QString utterance = QStringLiteral("open the terminal and list my files");

// The recogniser's end of utterance on samples, in milliseconds: the audio is decoded first, then
// the time to end the utterance and read its text is taken.
std::vector<double> endsOfUtterance(const QByteArray& samples, int runs)
{
    const auto model =
        PocketSphinxDecoder::Model::find(PocketSphinxDecoder::defaultModelRoot(), QStringLiteral("en-us"));
    std::unique_ptr<PocketSphinxDecoder> decoder = model ? PocketSphinxDecoder::load(*model) : nullptr;
    std::vector<double> ends;
    for (int run = 0; decoder && run < runs; ++run) {
        decoder->startUtterance();
        const auto* data = reinterpret_cast<const qint16*>(samples.constData());
        const size_t count = size_t(samples.size()) / 2;
        for (size_t at = 0; at < count; at += 1600)
            decoder->process(data + at, std::min<size_t>(1600, count - at));
        const Clock::time_point released = Clock::now();
        decoder->endUtterance();
        (void)decoder->hypothesis();
        ends.push_back(milliseconds(Clock::now() - released));
    }
    return ends;
}

// The resident memory of a minimal process that loaded the recogniser and decoded samples.
double recogniserAloneMegabytes(const QByteArray& samples, const QString& folder)
{
    const QString raw = folder + QStringLiteral("/utterance.raw");
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly) || file.write(samples) != samples.size())
        return 0;
    file.close();
    QProcess alone;
    alone.start(QStringLiteral(KOLVI_RECOGNISER_ALONE), {raw});
    if (!alone.waitForFinished(60'000) || alone.exitCode() != 0)
        return 0;
    return alone.readAllStandardOutput().trimmed().toDouble();
}

// One push-to-talk turn; the milliseconds from the release of the keys to the last byte of the
// "/chat" request, or none when the turn did not finish.
std::optional<double> spokenTurn(SignedInProgram& user, const QByteArray& samples)
{
    FakeModelProxy& proxy = user.proxy();
    const qsizetype chats = proxy.chatRequests().size();
    const qsizetype logAt = user.diagnosticLog().size();
    user.keyboard().press(XK_Control_L);
    user.keyboard().press(XK_Alt_L);
    if (!QTest::qWaitFor([&] { return user.voiceState(logAt) == QLatin1String("listening"); }, 10'000))
        return std::nullopt;
    std::atomic<bool> played = false;
    std::thread player(playIntoMicrophone, samples, std::ref(played));
    const bool finished = QTest::qWaitFor([&] { return played.load(); }, 30'000);
    player.join();
    // The microphone's own buffering: the last words reach the program a moment after they were written.
    QTest::qWait(200);
    user.keyboard().release(XK_Alt_L);
    user.keyboard().release(XK_Control_L);
    const Clock::time_point released = Clock::now();
    if (!finished || !QTest::qWaitFor([&] { return proxy.chatRequests().size() > chats; }, 30'000)
        || !user.waitForIdle(logAt))
        return std::nullopt;
    return milliseconds(proxy.chatRequests().last().receivedAt - released);
}

// The program's memory before its first dictation and once it is over.
struct FirstDictation {
    MemoryShares started;
    MemoryShares dictated;
    double resident = 0;
    double atIdle = 0; // read as soon as the turn went idle, before the program gave freed memory back
};

// The resident memory once it has stopped falling. The program hands the memory its turn freed
// back to the system on a worker thread of its own once the turn is over: a reading taken as soon
// as the turn goes idle races that trim, and an idle machine, where the reading comes first, lost
// the race by tens of MB that a busy one, reading later, did not.
double settledResidentMegabytes(qint64 pid)
{
    double resident = residentMegabytes(pid);
    for (int reading = 0; reading < 50; ++reading) {
        QTest::qWait(100);
        const double now = residentMegabytes(pid);
        if (now >= resident && reading >= 4)
            return now;
        resident = std::min(resident, now);
    }
    return resident;
}

// Starts the program (on the cache an earlier start left, if any) and makes turns spoken turns,
// their times added to times when given; absent, having said why, when a turn did not finish.
std::optional<FirstDictation> firstDictation(SignedInProgram& user, const QString& program, const QByteArray& samples,
                                             int turns, std::vector<double>* times)
{
    if (const std::optional<QString> failed = user.start(program)) {
        std::fprintf(stderr, "%s\n", qPrintable(*failed));
        return std::nullopt;
    }
    QCursor::setPos(QGuiApplication::screens().at(1)->geometry().center());
    FirstDictation memory;
    memory.started = memoryShares(user.program().processId());
    for (int turn = 0; turn < turns; ++turn) {
        const std::optional<double> took = spokenTurn(user, samples);
        if (!took) {
            std::fprintf(stderr, "turn %d did not finish:\n%s\n", turn + 1, qPrintable(user.output()));
            return std::nullopt;
        }
        if (times)
            times->push_back(*took);
        if (turn == 0) {
            memory.atIdle = residentMegabytes(user.program().processId());
            memory.resident = settledResidentMegabytes(user.program().processId());
            memory.dictated = memoryShares(user.program().processId());
        }
    }
    return memory;
}

void printShares(const FirstDictation& fresh, const FirstDictation& warm)
{
    std::printf("    where it lies, MB         empty cache: started  dictated   warm cache: started  dictated\n");
    const auto row = [&](const char* name, double MemoryShares::*share) {
        std::printf("    %-24s %20.1f %9.1f %20.1f %9.1f\n", name, fresh.started.*share, fresh.dictated.*share,
                    warm.started.*share, warm.dictated.*share);
    };
    row("recogniser files", &MemoryShares::recogniser);
    row("other mapped files", &MemoryShares::mappedFiles);
    row("main heap", &MemoryShares::heap);
    row("thread arenas", &MemoryShares::arenas);
    row("capture segments", &MemoryShares::captureSegments);
    row("other anonymous", &MemoryShares::otherAnonymous);
    std::printf("    %-24s %20.1f %9.1f %20.1f %9.1f\n", "total", fresh.started.total(), fresh.dictated.total(),
                warm.started.total(), warm.dictated.total());
}

} // namespace

int main(int argc, char** argv)
{
    const kolvi::test::RunUserFolders userFolders;
    QApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KOLVI_PROGRAM);
    if (qEnvironmentVariableIsEmpty("KOLVI_TEST_MIC_FIFO") || QGuiApplication::screens().size() < 2) {
        std::fprintf(stderr,
                     "needs the test desktop's microphone and two screens: run it under scripts/test-desktop\n");
        return 1;
    }
    QTemporaryDir folder;
    QString error;
    const std::optional<AudioBuffer> speech = makeTestSpeech(utterance, folder.path(), &error);
    if (!speech) {
        std::fprintf(stderr, "no test speech: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray silence(9600, '\0'); // 0.3 s
    const QByteArray samples = silence + speech->data();

    SignedInProgram user;
    LoopbackHttpServer::Response reply = FakeModelProxy::textReply(QStringLiteral("Here."));
    user.proxy().scriptChat({reply});
    std::vector<double> toRequest;
    std::optional<FirstDictation> fresh = firstDictation(user, program, samples, turns, &toRequest);
    std::optional<FirstDictation> warm = fresh ? firstDictation(user, program, samples, 1, nullptr) : std::nullopt;
    if (!fresh || !warm)
        return 1;
    const double alone = recogniserAloneMegabytes(samples, folder.path());
    const std::vector<double> floors = endsOfUtterance(samples, turns);

    std::printf("spoken turn over %d turns of a %.1f s utterance (medians):\n", turns,
                double(samples.size()) / 32000.0);
    std::printf("  key release -> last byte of the \"/chat\" request: %.1f ms  (the recogniser's end of utterance "
                "alone: %.1f ms)\n",
                median(toRequest), median(floors));
    std::printf("  resident memory after the first on-device dictation: %.0f MB on an empty cache, %.0f MB on a "
                "warm one  (the recogniser alone: %.0f MB)\n",
                fresh->resident, warm->resident, alone);
    std::printf("    read as soon as the turn went idle: %.0f MB and %.0f MB\n", fresh->atIdle, warm->atIdle);
    printShares(*fresh, *warm);
    return 0;
}