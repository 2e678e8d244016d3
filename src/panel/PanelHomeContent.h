#pragma once

#include "panel/PanelPage.h"

namespace kolvi {

struct PanelContext;

// The panel's home page: for now the glance at the calendar, whose link leads to the connections page.
class PanelHomeContent : public PanelPage {
    Q_OBJECT
public:
    explicit PanelHomeContent(const PanelContext& context, QWidget* parent = nullptr);
};

} // namespace kolvi
