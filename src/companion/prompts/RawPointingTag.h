#pragma once

#include <QPointF>
#include <QString>
#include <optional>

namespace kolvi {

// One POINT tag of a reply, in the pixels of the screenshot the model was sent.
struct RawPointingTag {
    std::optional<QPointF> coordinate;
    std::optional<QString> elementLabel;
    // N of ":screenN", counting the turn's screenshots from 1.
    std::optional<qint64> screenNumber;

    bool operator==(const RawPointingTag&) const = default;
};

} // namespace kolvi
