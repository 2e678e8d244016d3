#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>
#include <variant>

namespace kolvi {

// One drawing tag of a reply (BOX, OVAL, ARROW or PATH), in screenshot pixels.
struct RawAnnotationTag {
    struct Box {
        double x, y, width, height;
        bool operator==(const Box&) const = default;
    };
    struct Oval {
        double centerX, centerY, radius;
        bool operator==(const Oval&) const = default;
    };
    // Without a start the drawing chooses where the tail goes; the end is the arrowhead.
    struct Arrow {
        std::optional<QPointF> start;
        QPointF end;
        bool operator==(const Arrow&) const = default;
    };
    // At least two points, in stroke order.
    struct Path {
        QList<QPointF> points;
        bool operator==(const Path&) const = default;
    };
    using Kind = std::variant<Box, Oval, Arrow, Path>;

    Kind kind;
    std::optional<QString> label;
    std::optional<qint64> screenNumber;

    bool operator==(const RawAnnotationTag&) const = default;
};

} // namespace kolvi
