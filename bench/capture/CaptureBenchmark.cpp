// Time of one full capture of every monitor for a turn (grab, scale to 1568 pixels, JPEG), beside
// the same work done the plainest way Qt allows, measured in the same run: the gap is our overhead.
#include "speech/capture/CompanionResponseOverlay.h"
#include "speech/capture/ScreenCaptureLayout.h"
#include "support/MinimalScreenCapture.h"

#include <QApplication>
#include <QCoroTask>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

constexpr int longestSide = 1568;

void captureAllScreensAt1568(benchmark::State& state)
{
    // Reset for each capture, so the size counter describes one turn's images rather than a sum
    // over iterations: three captures of 300 KB report 300, not 900.
    qint64 bytes = 0;
    for (auto _ : state) {
        // Starts empty because the coroutine fills it. The lambda captures by reference, which
        // holds because its temporary lives until waitFor returns at the end of the full
        // expression.
        std::optional<kolvi::Result<QList<kolvi::CompanionScreenCapture>>> result;
        QCoro::waitFor(
            [&]() -> QCoro::Task<> { result.emplace(co_await kolvi::captureAllScreens(false, longestSide)); }());
        if (!result->isSuccess()) {
            // SkipWithError doesn't leave the loop by itself, so the break must follow before
            // value() is read from a failed result.
            state.SkipWithError(result->error().description.toUtf8().constData());
            break;
        }
        bytes = 0;
        for (const kolvi::CompanionScreenCapture& capture : result->value())
            bytes += capture.imageData.size();
    }
    state.counters["screens"] = double(QGuiApplication::screens().size());
    state.counters["jpegKB"] = double(bytes) / 1024.0;
}

void minimalGrabScaleJpeg(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = kolvi::bench::minimalGrabScaleJpeg(longestSide, kolvi::ScreenCaptureLayout::fullCaptureJpegQuality);
    state.counters["screens"] = double(QGuiApplication::screens().size());
    state.counters["jpegKB"] = double(bytes) / 1024.0;
}

// Rates go by wall-clock time, since the default of the main thread's CPU time would miss time
// spent waiting or on other threads.
BENCHMARK(captureAllScreensAt1568)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(minimalGrabScaleJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Checked before QApplication is built, because Qt ends the process itself when it can't
    // connect to a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_capture needs an X display (run it under scripts/test-desktop)\n");
        return 1;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
