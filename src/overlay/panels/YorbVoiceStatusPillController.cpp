/*
 * Owns the window that holds the voice status pill and decides where it sits and when it is
 * visible. Screen signals and changes of the covered region lead to repositionPanel(), which asks
 * frameOn() for a place. The view's showingChanged signal, orderFront() and orderOut() lead to
 * updateVisibility(), which shows the window only when it has been ordered front and the view has
 * something to draw.
 */
#include "overlay/panels/YorbVoiceStatusPillController.h"

#include "overlay/panels/YorbVoiceStatusPillView.h"
#include "ui/CoveredArea.h"
#include "ui/OwnWindow.h"
#include "ui/ScreenLocator.h"

#include <QGuiApplication>
#include <QScreen>

namespace kolvi {

YorbVoiceStatusPillController::YorbVoiceStatusPillController(CompanionOverlayState& companionState,
                                                             YorbAgentManager& agentManager, Clock& clock,
                                                             QObject* parent)
    : QObject(parent)
{
    makePanel(companionState, agentManager, clock);
    observeScreenParameters();
}

YorbVoiceStatusPillController::~YorbVoiceStatusPillController()
{
    // Deleting the panel also deletes the view, its child. A panel already destroyed elsewhere
    // reads as null through the QPointer, and the delete then does nothing.
    delete m_panel;
}

void YorbVoiceStatusPillController::makePanel(CompanionOverlayState& companionState, YorbAgentManager& agentManager,
                                              Clock& clock)
{
    OwnWindow* panel = OwnWindow::clickThroughPanel(QStringLiteral("VoiceStatusPill"));
    panel->resize(pillWidth, pillHeight);
    m_view = new YorbVoiceStatusPillView(companionState, agentManager, clock, panel);
    m_view->setGeometry(0, 0, pillWidth, pillHeight);
    // The view may already count as showing when its constructor returns, before this connection
    // exists; orderFront() below reads that state directly.
    connect(m_view, &YorbVoiceStatusPillView::showingChanged, this, &YorbVoiceStatusPillController::updateVisibility);
    // Has to be set before the two calls below, since both reach a null check on m_panel.
    m_panel = panel;
    repositionPanel();
    orderFront();
}

void YorbVoiceStatusPillController::observeScreenParameters()
{
    // Any change of the screen arrangement: screens coming and going, the primary one changing, a
    // screen's size or work area changing.
    auto replace = [this] { repositionPanel(); };
    auto watch = [this, replace](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, replace);
        connect(screen, &QScreen::availableGeometryChanged, this, replace);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, replace](QScreen* screen) {
        // A screen added later needs its own geometry connections, as the loop above covers only
        // those present at construction.
        watch(screen);
        replace();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, replace);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, replace);
    // The panel coming, going or changing size.
    connect(&CoveredArea::shared(), &CoveredArea::regionChanged, this, replace);
}

YorbVoiceStatusPillView* YorbVoiceStatusPillController::view() const
{
    return m_view;
}

void YorbVoiceStatusPillController::repositionPanel()
{
    // While suppressed the window keeps its last place, and clearing isSuppressed moves nothing by
    // itself: this method has to be called afterwards to catch up. Suppression does not hide the
    // window either; orderOut() does that.
    if (isSuppressed || !m_panel)
        return;
    QScreen* screen = ScreenLocator::mainScreen();
    if (!screen)
        return;
    m_panel->setGeometry(frameOn(FloatingPlacement::of(screen), CoveredArea::shared().region()));
    m_panel->update();
}

QRect YorbVoiceStatusPillController::frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered)
{
    // Centred on the full frame but placed at the top of the work area: on a frame 1920 wide
    // starting at 0, x is 960 - 170 = 790.
    const QRect wanted(screen.frame.x() + screen.frame.width() / 2 - pillWidth / 2, screen.workArea.top(), pillWidth,
                       pillHeight);
    return FloatingPlacement::clear(wanted, screen, covered);
}

void YorbVoiceStatusPillController::orderFront()
{
    m_isOrderedFront = true;
    updateVisibility();
}

void YorbVoiceStatusPillController::orderOut()
{
    m_isOrderedFront = false;
    updateVisibility();
}

void YorbVoiceStatusPillController::updateVisibility()
{
    if (!m_panel)
        return;
    // An empty transparent window is not worth mapping (without a compositor it would paint black):
    // the window is up only while the capsule has something to show.
    m_panel->setVisible(m_isOrderedFront && m_view && m_view->isShowingAnything());
}

} // namespace kolvi
