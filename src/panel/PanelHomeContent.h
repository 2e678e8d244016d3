#pragma once

#include "panel/PanelPage.h"

namespace kolvi {

class CompanionIntegrations;
struct PanelContext;

// The panel's home page: for now the glance at the calendar, whose link starts connecting it.
class PanelHomeContent : public PanelPage {
    Q_OBJECT
public:
    explicit PanelHomeContent(const PanelContext& context, QWidget* parent = nullptr);

private:
    void openConnections();

    CompanionIntegrations& m_integrations;
};

} // namespace kolvi
