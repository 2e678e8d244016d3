#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace kolvi {

// One mark the companion draws over one screen while it talks. All geometry is in points of that
// screen's own space: origin at its top-left corner, y growing downwards.
struct ScreenAnnotation {
    struct Box {
        QRectF rect;
        friend bool operator==(const Box&, const Box&) = default;
    };
    struct Oval {
        QRectF rect; // bounding rectangle of the ellipse
        friend bool operator==(const Oval&, const Oval&) = default;
    };
    struct Arrow {
        std::optional<QPointF> start; // absent: the tail is placed beside the head
        QPointF end;
        friend bool operator==(const Arrow&, const Arrow&) = default;
    };
    struct Path {
        QList<QPointF> points;
        friend bool operator==(const Path&, const Path&) = default;
    };
    using Kind = std::variant<Box, Oval, Arrow, Path>;

    QUuid id = QUuid::createUuid();
    Kind kind;
    std::optional<QString> label; // absent or empty: no caption
    QRectF displayFrame; // the frame of the mark's screen, global coordinates
    double appearDelay = 0; // seconds from first showing to the start of the trace

    // The caption to draw, empty when there is none.
    QString caption() const { return label.value_or(QString()); }

    friend bool operator==(const ScreenAnnotation&, const ScreenAnnotation&) = default;
};

} // namespace kolvi
