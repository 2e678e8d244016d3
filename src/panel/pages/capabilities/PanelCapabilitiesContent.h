#pragma once

#include "panel/PanelPage.h"

#include <QList>

namespace kolvi {

class CapabilityRow;
class PanelPageHeader;
class Settings;
class YorbCapabilitiesShowcaseState;
struct PanelContext;

// What Kolvi can do: one row per capability of the showcase. While the introduction speaks, the row
// it presents takes the pointer colour and the others dim; the page only follows the showcase and
// fits the panel to itself again after each change. As high as its content.
class PanelCapabilitiesContent : public PanelPage {
    Q_OBJECT
public:
    explicit PanelCapabilitiesContent(const PanelContext& context, QWidget* parent = nullptr);

    PanelPageHeader* header() const { return m_header; }
    const QList<CapabilityRow*>& rows() const { return m_rows; }

private:
    void showHighlight();

    YorbCapabilitiesShowcaseState& m_showcase;
    Settings& m_settings;
    PanelPageHeader* m_header;
    QList<CapabilityRow*> m_rows;
};

} // namespace kolvi
