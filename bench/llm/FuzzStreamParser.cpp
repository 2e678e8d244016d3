#include "llm/AgentTurnStreamParser.h"
#include "llm/ClaudeReplyParser.h"
#include "llm/EventStreamReader.h"
#include "llm/TextTurnStreamParser.h"

#include <cstddef>
#include <cstdint>

using namespace kolvi;

// Feeds arbitrary bytes, cut at a point the input chooses, through both stream parsers and the
// meeting-summary reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = size > 0 ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;

    AgentTurnStreamParser agent(QStringLiteral("fuzz"), {[](const QString&) {}, [](const QString&) {}, [](const QString&) {}});
    TextTurnStreamParser text([](const QString&) {});
    EventStreamReader reader([&](const StreamEvent& event) {
        agent.handle(event);
        text.handle(event);
    });
    reader.feed(bytes.first(cut));
    reader.feed(bytes.sliced(cut));
    reader.finish();
    (void)reader.failure();
    (void)agent.result();

    (void)ClaudeReplyParser::meetingSummaryText(QString::fromUtf8(bytes));
    (void)ClaudeReplyParser::acknowledgment(QJsonDocument::fromJson(bytes.toByteArray()));
    return 0;
}
