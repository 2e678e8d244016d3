#pragma once

#include "agent/AgentResultCardModel.h"
#include "agent/AgentResultCardView.h"
#include "agent/AgentTaskResult.h"
#include "platform/Clock.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "ui/OwnWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QRegion>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

class ClockTween;

// The window of one result card: a frameless tool window that stays on top and never takes the
// keyboard, in the top-right corner of the work area of the screen under the pointer, moved down
// by its place in the stack, and beside the panel while the panel is there. It opens expanded, shrinks to the bubble
// 0.6 s after the pointer first leaves it, and tells its owner about a follow-up or its dismissal. Main thread only.
class AgentResultPanelController : public QObject {
    Q_OBJECT
public:
    // One screen in global coordinates: its whole frame and the part windows may use.
    struct ScreenArea {
        QRectF frame;
        QRectF visibleFrame;
    };
    struct Screens {
        QList<ScreenArea> all; // in the system's order
        std::optional<ScreenArea> main;
    };
    // What the card reads of the desktop; each one left empty is the real one.
    struct Desktop {
        Clock* clock = nullptr;
        std::function<QPointF()> pointerLocation; // global coordinates
        std::function<Screens()> screens;
        std::function<GlobalCoordinates()> coordinates;
        std::function<QRegion()> covered; // where the panel is, in the toolkit's coordinates
    };

    static constexpr QSizeF expandedSize{340, 232};
    static constexpr QSizeF collapsedSize{88, 88};
    static constexpr qreal rightInset = 12;
    static constexpr qreal topInset = 8;
    static constexpr qreal stackStep = 64;
    static constexpr std::chrono::milliseconds collapseDelay{600};
    static constexpr double frameAnimationSeconds = 0.34;
    // The pointer is sampled this often while the card is up; a change of place is a move.
    static constexpr std::chrono::milliseconds pointerSampleInterval{50};

    explicit AgentResultPanelController(std::function<void(const QUuid& taskID)> onFollowUp, Desktop desktop,
                                        QObject* parent = nullptr);
    ~AgentResultPanelController() override;

    // Shows the card expanded with this result and colour; on a card already up, in place.
    void show(const AgentTaskResult& result, const QColor& accentColor);
    // Places the window for the size state and the place in the stack.
    void layoutPanel(bool expanded, bool animated);
    // Closes the card for good; onDismiss runs last. The controller may be gone when it returns.
    void dismiss();
    void removeMouseMonitors();
    void collapse();
    void expand();

    // The card window, none before the first show and after dismissal.
    OwnWindow* panel() const { return m_panel; }
    bool isPanelVisible() const;
    AgentResultCardModel& model() { return m_model; }
    AgentResultCardView* view() const { return m_view; }
    bool isCollapsePending() const { return m_pendingCollapseWorkItem.isActive(); }
    // The frame the window has or is animating to, in global coordinates.
    QRectF targetFrame(bool expanded) const;

    int stackIndex = 0;
    std::function<void()> onDismiss;

private:
    OwnWindow* makePanel();
    void triggerFollowUp();
    void samplePointer();
    void handleMouseMoved();
    void scheduleCollapse();
    bool isPointerInsidePanel() const;
    QRectF visibleFrameUnderPointer() const;
    void setPanelFrame(const QRectF& globalFrame, bool animated);

    Desktop m_desktop;
    Clock& m_clock;
    AgentResultCardModel m_model;
    std::function<void(const QUuid&)> m_onFollowUp;
    QPointer<OwnWindow> m_panel;
    QPointer<AgentResultCardView> m_view;
    ClockTween* m_frameAnimation;
    // The stand-in for the mouse-moved monitors: one sampler of the pointer.
    TimerHandle m_mouseMoveMonitor;
    std::optional<QPointF> m_lastPointerLocation;
    TimerHandle m_pendingCollapseWorkItem;
};

} // namespace kolvi
