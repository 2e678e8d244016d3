#pragma once

#include "platform/atspi/UiElement.h"

#include <QPointF>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// The walks of get_ui, ax_click and ax_type over another application's tree. Each element read is a
// round trip to that application, so a walk stops at a node cap and a time cap and says which.
class UiTreeWalk {
public:
    struct Limits {
        int maxVisits = 4000;
        std::chrono::milliseconds maxTime{4000};
        // Monotonic time, read between elements.
        std::function<std::chrono::milliseconds()> now;
    };
    enum class Stop { complete, visitCap, timeCap };

    struct Listing {
        QStringList lines;
        Stop stop = Stop::complete;
    };
    struct Search {
        std::unique_ptr<UiElement> match;
        Stop stop = Stop::complete;
    };

    static constexpr int maxLines = 200;
    static constexpr int maxListDepth = 14;
    static constexpr int maxSearchDepth = 19;
    static constexpr int maxLabelLength = 200;

    // The pixels of the last screenshot: the display it showed starts at origin (Qt's global
    // coordinates) and has scaleX by scaleY points per pixel.
    struct Screenshot {
        QPointF origin;
        double scaleX = 1.0;
        double scaleY = 1.0;
    };

    // The listed elements under root, their centres and sizes in the screenshot's pixels.
    // filter: lower-cased; empty lists every element.
    static Listing collect(UiElement& root, const QString& filter, const Screenshot& screenshot, const Limits& limits);
    // The first element (parents before children) whose name contains lowerName; with
    // preferTextFields, the first such text field when there is one.
    static Search find(std::unique_ptr<UiElement> root, const QString& lowerName, bool preferTextFields,
                       const Limits& limits);

    // The element's label as get_ui prints it: the first of title, text value and description,
    // with quotes and backslashes escaped and line breaks as blanks. A password field's text is
    // never read.
    static QString label(const UiElement& element, const QString& role);
    // What a walk that stopped early adds to its answer; empty for a complete one.
    static QString stopNote(Stop stop, const Limits& limits);
};

} // namespace kolvi
