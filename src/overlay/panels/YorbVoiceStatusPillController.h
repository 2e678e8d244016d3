#pragma once

#include "platform/Clock.h"
#include "ui/FloatingPlacement.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kolvi {

class CompanionOverlayState;
class YorbAgentManager;
class YorbVoiceStatusPillView;

// The voice status pill: a click-through, never-focused strip (340 by 60) at the top centre of the
// main screen, re-placed whenever the screens change. The panel manager suppresses it while the
// panel is open and brings it back when the panel closes.
class YorbVoiceStatusPillController : public QObject {
    Q_OBJECT
public:
    static constexpr int pillWidth = 340;
    static constexpr int pillHeight = 60;

    YorbVoiceStatusPillController(CompanionOverlayState& companionState, YorbAgentManager& agentManager, Clock& clock,
                                  QObject* parent = nullptr);
    ~YorbVoiceStatusPillController() override;

    bool isSuppressed = false;

    QWidget* panel() const { return m_panel; }
    YorbVoiceStatusPillView* view() const;
    // Places the pill at the top centre of the main screen, unless suppressed.
    void repositionPanel();
    // Where the pill goes on a screen, with the panel covering that region.
    static QRect frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered);
    // Brings the pill's window up without activating anything, or takes it down.
    void orderFront();
    void orderOut();
    bool isOrderedFront() const { return m_isOrderedFront; }

private:
    void makePanel(CompanionOverlayState& companionState, YorbAgentManager& agentManager, Clock& clock);
    void observeScreenParameters();
    void updateVisibility();

    QPointer<QWidget> m_panel;
    QPointer<YorbVoiceStatusPillView> m_view;
    bool m_isOrderedFront = false;
};

} // namespace kolvi
