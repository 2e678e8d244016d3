/*
 * Supplies wording for step summaries from a tool's JSON input.
 */
#include "tools/StepSummaryText.h"

namespace kolvi {

// An empty string counts as text and is returned; only a missing or non-string value gives the
// fallback.
QString StepSummaryText::textOr(const QJsonObject& input, const QString& key, const QString& fallback)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? value.toString() : fallback;
}

QString StepSummaryText::quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace kolvi
