/*
 * Turns the text of one stream event into a typed event, by the cheapest route that gives the
 * parser's answer. Text the scan can vouch for has its type and delta picked straight from the
 * bytes, while the object stays unparsed; anything else goes through readParsed. Both routes look
 * the type up in the same table, so they agree on the names.
 */
#include "llm/StreamEvent.h"

#include "llm/JsonMemberScan.h"

#include <QJsonValue>

#include <array>
#include <utility>

namespace kolvi {

namespace {

// The single list behind both lookups: a type missing here is read as Type::other on either route.
constexpr std::array<std::pair<QLatin1StringView, StreamEvent::Type>, 7> kNames{{
    {QLatin1StringView("content_block_delta"), StreamEvent::Type::contentBlockDelta},
    {QLatin1StringView("content_block_start"), StreamEvent::Type::contentBlockStart},
    {QLatin1StringView("content_block_stop"), StreamEvent::Type::contentBlockStop},
    {QLatin1StringView("message_start"), StreamEvent::Type::messageStart},
    {QLatin1StringView("message_delta"), StreamEvent::Type::messageDelta},
    {QLatin1StringView("message_stop"), StreamEvent::Type::messageStop},
    {QLatin1StringView("error"), StreamEvent::Type::error},
}};

// Compares the raw bytes, which spares making a QString for each event.
StreamEvent::Type typeWritten(QByteArrayView name)
{
    for (const auto& [known, type] : kNames) {
        if (name == QByteArrayView(known.data(), known.size()))
            return type;
    }
    return StreamEvent::Type::other;
}

} // namespace

StreamEvent::Type StreamEvent::typeNamed(QStringView name)
{
    for (const auto& [text, type] : kNames) {
        if (name == text)
            return type;
    }
    return Type::other;
}

std::optional<StreamEvent> StreamEvent::read(QByteArrayView text)
{
    QByteArrayView type;
    QByteArrayView index;
    QByteArrayView delta;
    // The order matters: find expects a plain object, so isPlainObject has to pass first. Members
    // the object lacks leave their views empty.
    if (!JsonMemberScan::isPlainObject(text)
        || !JsonMemberScan::find(text, {{"type", &type}, {"index", &index}, {"delta", &delta}}))
        return readParsed(text);
    // Also taken when "type" is missing, since an empty view doesn't start with a quote.
    if (!JsonMemberScan::isString(type))
        return std::nullopt;
    // A type named with escapes is no name a parser reads, but only the parser can tell for sure.
    if (!JsonMemberScan::isPlainString(type))
        return readParsed(text);
    // The object only refers to text here; it is parsed if someone asks for its JSON.
    StreamEvent event{typeWritten(JsonMemberScan::unquoted(type)), StreamEventObject::ofText(text)};
    if (event.type == Type::contentBlockDelta)
        event.delta = ContentBlockDelta::fromText(index, delta);
    return event;
}

std::optional<StreamEvent> StreamEvent::readParsed(QByteArrayView text)
{
    StreamEventObject object = StreamEventObject::ofText(text);
    const QJsonValue typeValue = object.value(QLatin1String("type"));
    // Text the parser refuses gives an empty object, so its missing "type" ends here as well.
    if (!typeValue.isString())
        return std::nullopt;
    return StreamEvent{typeNamed(typeValue.toString()), std::move(object)};
}

ContentBlockDelta StreamEvent::contentBlockDelta() const
{
    // Events from readParsed have no delta set, so theirs is read from the object at each call.
    return delta ? *delta : ContentBlockDelta::fromObject(object);
}

} // namespace kolvi
