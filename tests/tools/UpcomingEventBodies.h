#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kolvi::test {

// The proxy's answer to a list of upcoming events.
inline QByteArray eventsBody(const QJsonArray& events)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson(QJsonDocument::Compact);
}

// An all-day event on 15 December 2026, the day after the test clock's today.
inline QJsonObject eventObject(const QString& summary)
{
    return {{QStringLiteral("id"), QStringLiteral("ev-") + summary},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("start"), QStringLiteral("2026-12-15")},
            {QStringLiteral("end"), QStringLiteral("2026-12-16")},
            {QStringLiteral("allDay"), true}};
}

inline const QByteArray threeEvents = eventsBody(
    {eventObject(QStringLiteral("Review")), eventObject(QStringLiteral("Lunch")), eventObject(QStringLiteral("Gym"))});

} // namespace kolvi::test
