/*
 * Turns an event's raw start text and location into the short wording on the card, relative to one
 * fixed "today". parseEventDate reads the start, eventTimeText moves it into the zone and joins
 * the parts, and eventSubtitle adds the count of further events. Today is settled at construction,
 * so an object kept past midnight goes on using the old day.
 */
#include "panel/widgets/UpcomingEventTexts.h"

#include <QRegularExpression>
#include <QStringList>

namespace kolvi {

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

// Today is the date in zone, not in now's own zone: 23:30 UTC is already tomorrow at UTC+1.
// m_today must stay declared before m_zone, because it reads zone before the move empties it.
UpcomingEventTexts::UpcomingEventTexts(QDateTime now, QTimeZone zone, QLocale locale)
    : m_today(now.toTimeZone(zone).date())
    , m_zone(std::move(zone))
    , m_locale(std::move(locale))
{
}

std::optional<QDateTime> UpcomingEventTexts::parseEventDate(const QString& text, const QTimeZone& zone)
{
    // Internet date-times carry their offset; Qt alone would also take forms without one.
    static const QRegularExpression dateTime(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    static const QRegularExpression plainDate(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (dateTime.match(text).hasMatch()) {
        const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
        // The pattern checks only the shape, so "2024-02-30T10:00:00Z" matches and is turned down
        // here.
        if (date.isValid())
            return date;
    }
    if (plainDate.match(text).hasMatch()) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return QDateTime(day, QTime(0, 0), zone);
    }
    return std::nullopt;
}

// An empty label means today, which tells eventTimeText to leave the day out.
QString UpcomingEventTexts::dayLabel(const QDate& day) const
{
    if (day == m_today)
        return {};
    if (day == m_today.addDays(1))
        return QStringLiteral("Tomorrow");
    return m_locale.toString(day, QStringLiteral("ddd"));
}

QString UpcomingEventTexts::eventTimeText(const YorbUpcomingEvent& event) const
{
    QStringList parts;
    if (const std::optional<QDateTime> start = event.start ? parseEventDate(*event.start, m_zone) : std::nullopt) {
        // The day must be taken after the conversion: 23:30Z on 1 May is 01:30 on 2 May at UTC+2.
        const QDateTime local = start->toTimeZone(m_zone);
        const QString day = dayLabel(local.date());
        const QString when =
            event.allDay ? QStringLiteral("All day") : m_locale.toString(local.time(), QLocale::ShortFormat);
        parts.append(day.isEmpty() ? when : day + separator + when);
    }
    if (event.location && !event.location->isEmpty())
        parts.append(*event.location);
    return parts.isEmpty() ? QStringLiteral("Scheduled") : parts.join(separator);
}

QString UpcomingEventTexts::eventSubtitle(const YorbUpcomingEvent& event, qsizetype loadedCount) const
{
    const QString time = eventTimeText(event);
    if (loadedCount < 2)
        return time;
    // loadedCount includes the event being shown, so 3 loaded events read "+2 more".
    return time + QStringLiteral(" · +%1 more").arg(loadedCount - 1);
}

QString UpcomingEventTexts::monthText() const
{
    return m_locale.toString(m_today, QStringLiteral("MMM")).toUpper();
}

QString UpcomingEventTexts::dayText() const
{
    return m_locale.toString(m_today, QStringLiteral("d"));
}

} // namespace kolvi
