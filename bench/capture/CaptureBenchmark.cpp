// Time of one full capture of every monitor for a turn: grab, scale to 1568 pixels, JPEG.
#include "speech/capture/CompanionResponseOverlay.h"

#include <QApplication>
#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void captureAllScreensAt1568(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto result = QCoro::waitFor(kolvi::captureAllScreens(false, 1568));
        if (!result.ok()) {
            state.SkipWithError(result.error->localizedDescription.toUtf8().constData());
            break;
        }
        bytes = 0;
        for (const kolvi::CompanionScreenCapture& capture : *result.value)
            bytes += capture.imageData.size();
    }
    state.counters["screens"] = double(QGuiApplication::screens().size());
    state.counters["jpegKB"] = double(bytes) / 1024.0;
}

BENCHMARK(captureAllScreensAt1568)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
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
