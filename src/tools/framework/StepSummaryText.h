#pragma once

#include <QJsonObject>
#include <QString>

namespace kolvi {

// The pieces tools build their step summaries from.
class StepSummaryText {
public:
    // The member when it is a JSON string, else fallback.
    static QString textOr(const QJsonObject& input, const QString& key, const QString& fallback);
};

} // namespace kolvi
