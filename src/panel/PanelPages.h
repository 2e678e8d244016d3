#pragma once

#include "panel/PanelPageId.h"

#include <QSet>
#include <QString>

#include <optional>
#include <span>

namespace kolvi {

class PanelPage;
struct PanelContext;

// The panel's pages, one route row each in PanelPages.cpp: the page's title, its row in the
// navigation rail, and the view that shows it.
class PanelPages {
public:
    // The two titled sections of the rail, top to bottom; a page without a row is in neither.
    enum class RailSection { none, kolvi, account };

    // A rail row as it stands now.
    struct RailRow {
        QString title;
        QString symbol;
    };

    struct Route {
        PanelPageId page;
        RailSection section;
        const char* title;
        // The rail row's symbol.
        const char* symbol;
        PanelPage* (*make)(const PanelContext& context);
        // Where the row follows the companion: how it stands now, given the table's row, or none
        // while the page has no row. Null keeps the table's row.
        std::optional<RailRow> (*railRow)(const PanelContext& context, RailRow row) = nullptr;
        // Runs in place of opening the page from the rail; null opens the page.
        void (*openFromRail)(const PanelContext& context) = nullptr;
        // For a page without a row that is reached from another page: that page, whose row stays
        // selected while it is shown.
        std::optional<PanelPageId> reachedFrom = std::nullopt;
    };

    // Every page in rail order: the rows of the sections top to bottom, then the pages without one.
    static std::span<const Route> routes();
    static const Route& route(PanelPageId page);

    // A new page of its kind.
    static PanelPage* make(PanelPageId page, const PanelContext& context);
    static QString title(PanelPageId page);
    // The page whose rail row is selected while page is shown: the page itself, or the one it is
    // reached from.
    static PanelPageId railPage(PanelPageId page);
    // The page's rail row as it stands now; none for a page without a row, or while it has none.
    static std::optional<RailRow> railRow(const Route& route, const PanelContext& context);

    // The connections row's title: the apps count as connected once the calendar ("google") is.
    static QString connectionsTitle(const QSet<QString>& connectedProviders);
};

} // namespace kolvi
