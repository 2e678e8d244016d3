#pragma once

#include "panel/PanelPageId.h"

#include <QString>

namespace kolvi {

class PanelPage;
struct PanelContext;

// Which view shows each panel page: one row per page in PanelPages.cpp.
class PanelPages {
public:
    // A new page of its kind, or an empty page with its title where none is built yet.
    static PanelPage* make(PanelPageId page, const PanelContext& context);
    static QString title(PanelPageId page);
};

} // namespace kolvi
