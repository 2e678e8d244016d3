/*
 * Turns the body of an event-list reply into a list of events, all or nothing: the first step that
 * fails, whether on the object, its "events" array or a single element, ends the decoding with
 * that step's error.
 */
#include "tools/services/YorbUpcomingEventsResponse.h"

#include "tools/framework/JsonFields.h"

namespace kolvi {

Result<YorbUpcomingEventsResponse> YorbUpcomingEventsResponse::decode(const QByteArray& body)
{
    const Result<QJsonObject> object = JsonFields::object(body);
    if (!object.isSuccess())
        return Result<YorbUpcomingEventsResponse>::unsuccessful(object);
    JsonFields fields(object.value());
    const QJsonArray events = fields.array(QStringLiteral("events"));
    if (!fields.isValid())
        return Result<YorbUpcomingEventsResponse>::failure(*fields.error());

    YorbUpcomingEventsResponse response;
    // Events keep the order of the array, and one bad element discards those already decoded; an
    // empty array gives an empty, successful list.
    for (const QJsonValue& value : events) {
        const Result<QJsonObject> element = JsonFields::element(value, QStringLiteral("events"));
        if (!element.isSuccess())
            return Result<YorbUpcomingEventsResponse>::unsuccessful(element);
        Result<YorbUpcomingEvent> event = YorbUpcomingEvent::decode(element.value());
        if (!event.isSuccess())
            return Result<YorbUpcomingEventsResponse>::unsuccessful(event);
        response.events.append(std::move(event).value());
    }
    return Result<YorbUpcomingEventsResponse>::success(std::move(response));
}

} // namespace kolvi
