#include "platform/HttpResponse.h"

#include <QLocale>

#include <algorithm>

namespace kolvi {

namespace {

// An HTTP date in any of the three forms a recipient must read: "Sun, 06 Nov 1994 08:49:37 GMT",
// the obsolete "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994", all in GMT. The day's
// name is passed over: Qt would check it against a two-digit year read in the 1900s.
std::optional<QDateTime> httpDate(const QByteArray& value)
{
    QString date = QString::fromLatin1(value).simplified().section(QLatin1Char(' '), 1);
    const QString gmt = QStringLiteral(" GMT");
    if (!date.endsWith(gmt))
        date += gmt; // the last form names no zone
    const QLocale c = QLocale::c();
    for (const QString& format : {QStringLiteral("dd MMM yyyy hh:mm:ss t"), QStringLiteral("MMM d hh:mm:ss yyyy t")}) {
        if (const QDateTime at = c.toDateTime(date, format); at.isValid())
            return at;
    }
    // A two-digit year that would lie before HTTP lies in this century.
    const QDateTime at = c.toDateTime(date, QStringLiteral("dd-MMM-yy hh:mm:ss t"));
    if (!at.isValid())
        return std::nullopt;
    return at.date().year() < 1970 ? at.addYears(100) : at;
}

} // namespace

std::optional<QDateTime> HttpResponse::retryAt(const QDateTime& now) const
{
    const QByteArray value = retryAfter.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
        bool fits = false;
        const qint64 seconds = value.toLongLong(&fits);
        const QDateTime at = now.addSecs(seconds);
        return fits && at.isValid() ? std::optional(at) : std::nullopt;
    }
    return httpDate(value);
}

} // namespace kolvi
