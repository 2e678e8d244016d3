#pragma once

#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;

namespace kolvi {

class PanelPageHeader;
struct PanelContext;

// How every panel page opens: the page is one column of the page width, of a fixed height where it
// has one, with its header at the top and, where it has one, the line that introduces the page below
// it. The header's back button shows home and its close button hides the panel, unless the page
// gives its own.
class PageOpening {
public:
    struct Options {
        std::optional<int> height = std::nullopt;
        QString subtitle = {};
        std::function<void()> back = {};
        std::function<void()> close = {};
    };

    // The column the rest of the page goes into; header may be null for a page that heads itself.
    static QVBoxLayout* open(QWidget* page, const PanelContext& context, PanelPageHeader* header, Options options);
    static QVBoxLayout* open(QWidget* page, const PanelContext& context, PanelPageHeader* header);
};

} // namespace kolvi
