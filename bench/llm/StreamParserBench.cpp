/*
 * Measures the throughput of two stream parsers over one shared recorded stream, beside a bare
 * line scan with Qt's JSON parser. Both parsers go through the same feeding function, which hands
 * the bytes to an event reader in network-sized pieces, and the reader passes its events to the
 * parser. The baseline walks the whole buffer at once instead. Each reports bytes per second over
 * the same bytes, so the rates compare directly.
 */
#include "RecordedStream.h"

#include "llm/AgentTurnStreamParser.h"
#include "llm/EventStreamReader.h"
#include "llm/TextTurnStreamParser.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace kolvi;

namespace {

const QByteArray& stream()
{
    static const QByteArray recorded = recordedAgentStream();
    return recorded;
}

// Network reads arrive in pieces of about this size.
constexpr qsizetype kPieceSize = 16 * 1024;

// Pieces are cut at fixed offsets, wherever lines end, so the reader has to join lines split
// between two feeds. The last piece is shortened to what remains: 40,000 bytes go in as 16,384,
// 16,384 and 7,232.
template <typename Parser> void feedWhole(Parser& parser)
{
    EventStreamReader reader([&parser](const StreamEvent& event) { parser.handle(event); });
    const QByteArray& bytes = stream();
    for (qsizetype at = 0; at < bytes.size(); at += kPieceSize)
        reader.feed(QByteArrayView(bytes).sliced(at, std::min(kPieceSize, bytes.size() - at)));
    reader.finish();
    // Asked only after finish(). Nothing here catches the exception, so a failed read stops the
    // program instead of yielding a figure.
    if (reader.failure())
        throw std::runtime_error("the recorded stream did not read cleanly");
}

void AgentTurnStream(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype chunks = 0;
        // A new parser for each iteration, so no state carries over from the previous pass.
        AgentTurnStreamParser parser(QStringLiteral("claude-opus-5"),
                                     {[&chunks](const QString& text) { chunks += text.size() > 0; },
                                      [](const QString&) {}, [](const QString&) {}});
        feedWhole(parser);
        benchmark::DoNotOptimize(parser.result().toolCalls.size());
        benchmark::DoNotOptimize(chunks);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream().size());
    state.counters["stream_MB"] = double(stream().size()) / 1048576.0;
}

void TextTurnStream(benchmark::State& state)
{
    for (auto _ : state) {
        TextTurnStreamParser parser([](const QString& text) { benchmark::DoNotOptimize(text.size()); });
        feedWhole(parser);
        benchmark::DoNotOptimize(parser.text().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream().size());
}

// The floor the readers are measured against: lines found with memchr, each event's JSON parsed
// once by Qt and its type read, nothing kept.
void MemchrAndQtJsonBaseline(benchmark::State& state)
{
    // Fetched before the timed loop, so building the stream on the first call isn't counted here.
    const QByteArray& bytes = stream();
    for (auto _ : state) {
        qsizetype events = 0;
        const char* at = bytes.constData();
        const char* const end = at + bytes.size();
        while (at < end) {
            const char* newline = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            const char* lineEnd = newline ? newline : end;
            const QByteArrayView line(at, lineEnd - at);
            if (line.startsWith("data: ")) {
                // Wraps the bytes after the six characters of "data: " without copying them, which
                // is valid because the static stream outlives the payload.
                const QByteArray payload = QByteArray::fromRawData(line.data() + 6, line.size() - 6);
                const QJsonObject event = QJsonDocument::fromJson(payload).object();
                events += event.value(QLatin1String("type")).isString();
            }
            // Steps over the newline. An empty line therefore moves on by one byte, and a last
            // line without a newline puts the position past the end, which stops the loop.
            at = lineEnd + 1;
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(MemchrAndQtJsonBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(AgentTurnStream)->Unit(benchmark::kMillisecond);
BENCHMARK(TextTurnStream)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
