#pragma once

#include "tools/services/YorbUpcomingEvent.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <optional>

namespace kolvi {

// How the upcoming-events card words an event's day, time and place, for one moment, time zone and
// locale.
class UpcomingEventTexts {
public:
    UpcomingEventTexts(QDateTime now, QTimeZone zone, QLocale locale = QLocale());

    // An ISO 8601 date-time with its offset (fractional seconds allowed), or a plain "yyyy-MM-dd"
    // date, taken as midnight in zone.
    static std::optional<QDateTime> parseEventDate(const QString& text, const QTimeZone& zone);

    // "Tomorrow · All day", "Fri · 9:30 AM · Room 4", "Scheduled" ...
    QString eventTimeText(const YorbUpcomingEvent& event) const;
    // The time text, followed by " · +N more" when more than one event is loaded.
    QString eventSubtitle(const YorbUpcomingEvent& event, qsizetype loadedCount) const;

    // Today's month ("DEC") and day of the month ("14") for the date tile.
    QString monthText() const;
    QString dayText() const;

private:
    QString dayLabel(const QDate& day) const;

    QDate m_today;
    QTimeZone m_zone;
    QLocale m_locale;
};

} // namespace kolvi
