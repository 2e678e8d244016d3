#pragma once

#include <QPointF>
#include <QString>
#include <optional>

namespace kolvi {

// A reply with the one POINT tag at its end taken off.
struct PointingParseResult {
    QString spokenText;
    // Absent for "[POINT:none]" and when the reply ends in no tag.
    std::optional<QPointF> coordinate;
    // "none" for a trailing "[POINT:none]".
    std::optional<QString> elementLabel;
    std::optional<qint64> screenNumber;

    bool operator==(const PointingParseResult&) const = default;
};

} // namespace kolvi
