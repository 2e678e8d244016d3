#include "llm/AgentTurnStreamParser.h"
#include "llm/ClaudeReplyParser.h"
#include "llm/EventStreamReader.h"
#include "llm/TextTurnStreamParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kolvi;

namespace {

// An event read from its text must come to what Qt's parser makes of the same text.
void expectReadAsParsed(QByteArrayView text)
{
    const std::optional<StreamEvent> read = StreamEvent::read(text);
    const std::optional<StreamEvent> parsed = StreamEvent::readParsed(text);
    if (read.has_value() != parsed.has_value())
        std::abort();
    if (read
        && (read->type != parsed->type || read->contentBlockDelta() != parsed->contentBlockDelta()
            || read->object.json() != parsed->object.json()))
        std::abort();
}

} // namespace

// Feeds arbitrary bytes, cut at a point the input chooses, through both stream parsers and the
// meeting-summary reader, and reads each line as an event both from its text and through Qt's parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = size > 0 ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;

    AgentTurnStreamParser agent(QStringLiteral("fuzz"),
                                {[](const QString&) {}, [](const QString&) {}, [](const QString&) {}});
    TextTurnStreamParser text([](const QString&) {});
    EventStreamReader reader([&](const StreamEvent& event) {
        agent.handle(event);
        text.handle(event);
    });
    LineSplitter lines;
    const auto readLine = [](QByteArrayView line) {
        expectReadAsParsed(line.startsWith("data: ") ? line.sliced(6) : line);
        return true;
    };
    lines.feed(bytes, readLine);
    lines.finish(readLine);
    reader.feed(bytes.first(cut));
    reader.feed(bytes.sliced(cut));
    reader.finish();
    (void)reader.failure();
    (void)agent.result();

    (void)ClaudeReplyParser::meetingSummaryText(QString::fromUtf8(bytes));
    (void)ClaudeReplyParser::acknowledgment(QJsonDocument::fromJson(bytes.toByteArray()));
    return 0;
}
