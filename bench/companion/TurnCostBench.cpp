// Prints what a turn costs the program itself, as medians over repeated typed turns on the real
// binary with two screens: from the moment the request text is final (Return in the typing card)
// to the last byte of its "/chat" request on the fake proxy (both screens captured, scaled to
// 1568 pixels and encoded on the way), and from the reply's first streamed byte to the "/tts"
// request. The proxy answers at once, so its own time is not in the figures. Beside the first figure
// stands its baseline, taken between the turns of the same run: both screens grabbed, scaled and
// encoded the plainest way Qt allows.
// Run: scripts/test-desktop build/bin/bench_turn_cost [turns]

#include "SignedInProgram.h"
#include "speech/capture/ScreenCaptureLayout.h"
#include "support/MinimalScreenCapture.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kolvi;
using namespace kolvi::test;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    if (QGuiApplication::screens().size() < 2) {
        std::fprintf(stderr, "needs two screens: run it under scripts/test-desktop\n");
        return 1;
    }
    SignedInProgram user;
    FakeModelProxy& proxy = user.proxy();
    // The whole reply in one piece, so its first byte leaves as its request is taken.
    LoopbackHttpServer::Response reply = FakeModelProxy::textReply(QStringLiteral("Here."));
    QByteArray events;
    for (const LoopbackHttpServer::Chunk& chunk : reply.chunks)
        events += chunk.bytes;
    reply.chunks = {{0, events}};
    proxy.scriptChat({reply});
    if (const std::optional<QString> failed = user.start(QStringLiteral(KOLVI_PROGRAM))) {
        std::fprintf(stderr, "%s\n", qPrintable(*failed));
        return 1;
    }
    QCursor::setPos(QGuiApplication::screens().at(1)->geometry().center());

    std::vector<double> toRequest;
    std::vector<double> toSpeech;
    std::vector<double> baseline;
    for (int turn = 0; turn < turns; ++turn) {
        const qsizetype chats = proxy.chatRequests().size();
        const qsizetype speeches = proxy.speechRequests().size();
        const qsizetype logAt = user.diagnosticLog().size();
        user.typeRequest("what is on both screens");
        const Clock::time_point final = Clock::now();
        user.pressReturn();
        if (!QTest::qWaitFor([&] { return proxy.speechRequests().size() > speeches; }, 30'000)
            || proxy.chatRequests().size() != chats + 1 || !user.waitForIdle(logAt)) {
            std::fprintf(stderr, "turn %d did not finish:\n%s\n", turn + 1, qPrintable(user.output()));
            return 1;
        }
        const Clock::time_point requested = proxy.chatRequests().last().receivedAt;
        const Clock::time_point spoken = proxy.speechRequests().last().receivedAt;
        toRequest.push_back(milliseconds(requested - final));
        toSpeech.push_back(milliseconds(spoken - requested));
        const Clock::time_point grabbing = Clock::now();
        bench::minimalGrabScaleJpeg(1568, ScreenCaptureLayout::fullCaptureJpegQuality);
        baseline.push_back(milliseconds(Clock::now() - grabbing));
    }
    std::printf("turn cost over %d typed turns, two screens (medians):\n", turns);
    std::printf("  final request text -> last byte of the \"/chat\" request: %.1f ms (%.2fx the baseline)\n",
                median(toRequest), median(toRequest) / median(baseline));
    std::printf("  baseline: a minimal grab, scale and JPEG of both screens:  %.1f ms\n", median(baseline));
    std::printf("  first streamed byte of the reply -> \"/tts\" request:    %.1f ms\n", median(toSpeech));
    return 0;
}
