/*
 * Builds an event from a JSON object, or returns the failure when a field can't be read.
 */
#include "tools/services/YorbUpcomingEvent.h"

#include "tools/framework/JsonFields.h"

namespace kolvi {

Result<YorbUpcomingEvent> YorbUpcomingEvent::decode(const QJsonObject& object)
{
    JsonFields fields(object);
    YorbUpcomingEvent event;
    event.id = QUuid::createUuid();
    event.googleEventID = fields.optionalText(QStringLiteral("id"));
    event.summary = fields.text(QStringLiteral("summary"));
    event.start = fields.optionalText(QStringLiteral("start"));
    event.end = fields.optionalText(QStringLiteral("end"));
    event.location = fields.optionalText(QStringLiteral("location"));
    event.allDay = fields.boolean(QStringLiteral("allDay"));
    // Reading goes on past a bad field, so validity is checked once here, before the event can
    // leave the function.
    if (!fields.isValid())
        return Result<YorbUpcomingEvent>::failure(*fields.error());
    return Result<YorbUpcomingEvent>::success(std::move(event));
}

} // namespace kolvi
