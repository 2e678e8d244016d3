#pragma once

#include "platform/Result.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace kolvi {

// One calendar event as the proxy lists it for the upcoming-events card.
struct YorbUpcomingEvent {
    // Made for every decoded event; the identity of the value, never sent or read.
    QUuid id;
    std::optional<QString> googleEventID;
    QString summary;
    // An ISO 8601 date-time, or a plain "yyyy-MM-dd" date for all-day events.
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<QString> location;
    bool allDay = false;

    static Result<YorbUpcomingEvent> decode(const QJsonObject& object);
};

} // namespace kolvi
