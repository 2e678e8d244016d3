#include "tools/framework/StepSummaryText.h"

namespace kolvi {

QString StepSummaryText::textOr(const QJsonObject& input, const QString& key, const QString& fallback)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? value.toString() : fallback;
}

} // namespace kolvi
