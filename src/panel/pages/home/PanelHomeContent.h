#pragma once

#include "panel/PanelContext.h"
#include "panel/PanelPage.h"

#include <QPointer>

class QVBoxLayout;

namespace kolvi {

// The panel's home page: the dashboard once onboarding is complete and all four permissions are
// granted, else the setup page. The choice follows the permissions and the onboarding as they change.
class PanelHomeContent : public PanelPage {
    Q_OBJECT
public:
    explicit PanelHomeContent(const PanelContext& context, QWidget* parent = nullptr);

    static bool showsDashboard(bool hasCompletedOnboarding, bool allPermissionsGranted)
    {
        return hasCompletedOnboarding && allPermissionsGranted;
    }

    // The setup page or the dashboard.
    PanelPage* content() const { return m_content; }

private:
    void choose();

    PanelContext m_context;
    QVBoxLayout* m_layout;
    QPointer<PanelPage> m_content;
    bool m_showsDashboard = false;
};

} // namespace kolvi
