#pragma once

#include "panel/PanelPage.h"

namespace kolvi {

struct PanelContext;

// The stand-in for a page that has no view of its own yet: its title and the way back home.
class EmptyPanelPage : public PanelPage {
    Q_OBJECT
public:
    EmptyPanelPage(const QString& title, const PanelContext& context, QWidget* parent = nullptr);
};

} // namespace kolvi
