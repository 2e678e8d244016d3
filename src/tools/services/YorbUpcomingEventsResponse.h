#pragma once

#include "tools/services/YorbUpcomingEvent.h"

#include <QList>

namespace kolvi {

// The body of the proxy's event list.
struct YorbUpcomingEventsResponse {
    QList<YorbUpcomingEvent> events;

    static Result<YorbUpcomingEventsResponse> decode(const QByteArray& body);
};

} // namespace kolvi
