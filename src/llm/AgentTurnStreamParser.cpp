/*
 * Folds the events of one streamed turn into m_result, with m_block holding the block being
 * received. A block start replaces m_block, deltas fill it, and a block stop turns it into a tool
 * call or replay block and clears it. Text is the exception: it goes straight into the result.
 * Events must arrive in stream order, and since m_result is never reset, each turn needs its own
 * parser.
 */
#include "llm/AgentTurnStreamParser.h"

#include "platform/GraphemeText.h"
#include "platform/JsonInteger.h"

#include <QJsonDocument>

namespace kolvi {

namespace {

// Keeps a missing or non-string value apart from an empty string, which toString() alone would
// not.
std::optional<QString> optionalString(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A count that is missing or can't be read as an integer shows as 0.
QString tokenCount(const QJsonObject& usage, const char* key)
{
    return QString::number(JsonInteger::read(usage.value(QLatin1String(key))).value_or(0));
}

} // namespace

AgentTurnStreamParser::AgentTurnStreamParser(QString model, Sinks sinks)
    : m_model(std::move(model))
    , m_sinks(std::move(sinks))
{
}

void AgentTurnStreamParser::handle(const StreamEvent& event)
{
    switch (event.type) {
    case StreamEvent::Type::messageStart:
        return messageStart(event.object);
    case StreamEvent::Type::contentBlockStart:
        return blockStart(event.object);
    case StreamEvent::Type::contentBlockDelta:
        return blockDelta(event);
    case StreamEvent::Type::contentBlockStop:
        return blockStop();
    case StreamEvent::Type::messageDelta:
        return messageDelta(event.object);
    // These change nothing. After an error the result keeps what was gathered, and a block still
    // open never becomes a tool call or replay block.
    case StreamEvent::Type::messageStop:
    case StreamEvent::Type::error:
    case StreamEvent::Type::other:
        return;
    }
}

void AgentTurnStreamParser::messageStart(const QJsonObject& event)
{
    const QJsonValue message = event.value(QLatin1String("message"));
    const QJsonValue usageValue = message.toObject().value(QLatin1String("usage"));
    if (!message.isObject() || !usageValue.isObject())
        return;
    const QJsonObject usage = usageValue.toObject();
    // Called without a test, unlike onTextChunk, so the creator of the sinks must supply it. For
    // model "m" with 1200 input, 900 cached and 1 output tokens the line reads "usage m: in=1200
    // cached=900 wrote=0 out=1".
    m_sinks.usage(QStringLiteral("usage ") + m_model + QStringLiteral(": in=") + tokenCount(usage, "input_tokens")
                  + QStringLiteral(" cached=") + tokenCount(usage, "cache_read_input_tokens")
                  + QStringLiteral(" wrote=") + tokenCount(usage, "cache_creation_input_tokens")
                  + QStringLiteral(" out=") + tokenCount(usage, "output_tokens"));
}

void AgentTurnStreamParser::blockStart(const QJsonObject& event)
{
    // Drops whatever a block without a stop had collected, so nothing leaks into the next one.
    m_block = OpenBlock{};
    // Set before the type is checked, so deltas still find a block whose description was unusable.
    m_block.index = JsonInteger::read(event.value(QLatin1String("index")));
    const QJsonValue blockValue = event.value(QLatin1String("content_block"));
    const QJsonObject block = blockValue.toObject();
    if (!blockValue.isObject() || !block.value(QLatin1String("type")).isString())
        return;
    m_block.type = block.value(QLatin1String("type")).toString();
    if (m_block.type == QLatin1String("tool_use")) {
        m_block.toolID = optionalString(block.value(QLatin1String("id")));
        m_block.toolName = optionalString(block.value(QLatin1String("name")));
    } else if (m_block.type == QLatin1String("thinking")) {
        // The start may already carry the beginning of the text; the deltas append to it.
        m_block.thinking = block.value(QLatin1String("thinking")).toString();
        m_block.signature = block.value(QLatin1String("signature")).toString();
    } else if (m_block.type == QLatin1String("redacted_thinking")) {
        m_block.redactedData = optionalString(block.value(QLatin1String("data")));
    }
}

void AgentTurnStreamParser::blockDelta(const StreamEvent& event)
{
    const ContentBlockDelta delta = event.contentBlockDelta();
    // With block 1 open, a delta for index 0 is dropped. After a stop the index is empty, so a
    // late numbered delta finds no match either.
    if (delta.index != m_block.index || !delta.fragment)
        return;
    // The delta's kind isn't compared with the block's type. What a type has no use for is
    // collected and then ignored by blockStop.
    switch (delta.kind) {
    case ContentBlockDelta::Kind::text:
        m_result.text += *delta.fragment;
        // A caller that doesn't follow the text as it arrives gives no handler.
        if (m_sinks.onTextChunk)
            m_sinks.onTextChunk(m_result.text);
        return;
    case ContentBlockDelta::Kind::inputJSON:
        m_block.toolInput += *delta.fragment;
        return;
    case ContentBlockDelta::Kind::thinking:
        m_block.thinking += *delta.fragment;
        return;
    case ContentBlockDelta::Kind::signature:
        m_block.signature += *delta.fragment;
        return;
    case ContentBlockDelta::Kind::other:
        return;
    }
}

// Closes whichever block is open, without looking at the event's index. A text block adds nothing
// here, as its text is already in the result.
void AgentTurnStreamParser::blockStop()
{
    if (m_block.type == QLatin1String("tool_use") && m_block.toolID && m_block.toolName)
        m_result.toolCalls.append({*m_block.toolID, *m_block.toolName, parsedToolInput()});
    // Needs both parts: a reasoning block without a signature, or with no text, is not replayed.
    if (m_block.type == QLatin1String("thinking") && !m_block.thinking.isEmpty() && !m_block.signature.isEmpty()) {
        m_result.replayBlocks.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("thinking")},
                                                 {QStringLiteral("thinking"), m_block.thinking},
                                                 {QStringLiteral("signature"), m_block.signature}});
    }
    if (m_block.type == QLatin1String("redacted_thinking") && m_block.redactedData) {
        m_result.replayBlocks.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("redacted_thinking")},
                                                 {QStringLiteral("data"), *m_block.redactedData}});
    }
    // Also makes a second stop harmless, since a block without a type adds nothing.
    m_block = OpenBlock{};
}

// Relies on blockStop having checked toolName, which the warning dereferences. The input is parsed
// only once the block has ended, because a single fragment may break off anywhere in the JSON.
QJsonObject AgentTurnStreamParser::parsedToolInput() const
{
    // No input at all passes without a warning, as for a tool called without arguments.
    if (m_block.toolInput.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(m_block.toolInput.toUtf8());
    if (document.isObject())
        return document.object();
    // Reached for broken JSON and for valid JSON of another kind, such as "[1]". The call is still
    // recorded, with empty input, and the warning shows at most 200 characters of the text.
    m_sinks.console(QStringLiteral("⚠️ Agent: failed to parse tool input JSON for ") + *m_block.toolName
                    + QStringLiteral(": ") + GraphemeText::left(m_block.toolInput, 200));
    return {};
}

void AgentTurnStreamParser::messageDelta(const QJsonObject& event)
{
    const QJsonValue stopReason = event.value(QLatin1String("delta")).toObject().value(QLatin1String("stop_reason"));
    // A null or missing reason keeps the earlier one: "tool_use" followed by null stays
    // "tool_use".
    if (stopReason.isString())
        m_result.stopReason = stopReason.toString();
}

} // namespace kolvi
