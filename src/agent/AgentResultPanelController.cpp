/*
 * Runs one card's window from show to dismiss. While the card is up, a repeating timer samples the
 * pointer; a move outside the open card starts the collapse delay, and a move back inside cancels
 * it. Collapsing and expanding first change the model, which makes the view swap its content, and
 * then animate the window to the frame computed for that size. Frames are computed in global
 * coordinates, where y grows upwards, and converted to the toolkit's just before they reach the
 * window.
 */
#include "agent/AgentResultPanelController.h"

#include "agent/AgentResultCardView.h"
#include "ui/ClockTween.h"
#include "ui/CoveredArea.h"
#include "ui/FloatingPlacement.h"
#include "ui/OwnWindow.h"
#include "ui/ScreenLocator.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// Both rectangles are global; the work area comes in the toolkit's coordinates and is converted,
// so that the two can be compared with the same pointer position.
AgentResultPanelController::ScreenArea areaOf(const QScreen* screen, const GlobalCoordinates& coordinates)
{
    return {coordinates.frameOf(screen), coordinates.fromQt(QRectF(FloatingPlacement::of(screen).workArea))};
}

AgentResultPanelController::Screens desktopScreens()
{
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    AgentResultPanelController::Screens screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.all.append(areaOf(screen, coordinates));
    if (const QScreen* main = ScreenLocator::mainScreen())
        screens.main = areaOf(main, coordinates);
    return screens;
}

// Fills each empty entry, so the rest of the class can call them all without checking. Entries
// that were given stay as they are, which lets a caller replace just the clock, for example.
AgentResultPanelController::Desktop withDefaults(AgentResultPanelController::Desktop desktop)
{
    if (!desktop.clock)
        desktop.clock = &Clock::system();
    if (!desktop.pointerLocation)
        desktop.pointerLocation = &GlobalCoordinates::pointerLocation;
    if (!desktop.screens)
        desktop.screens = &desktopScreens;
    if (!desktop.coordinates)
        desktop.coordinates = &GlobalCoordinates::current;
    if (!desktop.covered)
        desktop.covered = [] { return CoveredArea::shared().region(); };
    return desktop;
}

// Starts fast and settles slowly: the first control point has reached 0.9 of the way at 0.2 of the
// time.
QEasingCurve frameCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.3, 1.0), QPointF(1, 1));
    return curve;
}

// Moves all four values by the same share: halfway from a width of 340 to 88 the result is 214.
QRectF interpolate(const QRectF& from, const QRectF& to, double progress)
{
    auto mix = [progress](qreal a, qreal b) { return a + (b - a) * progress; };
    return QRectF(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                  mix(from.height(), to.height()));
}

} // namespace

// The order of the members matters: m_clock refers to the clock that withDefaults has put into
// m_desktop, and the animation is built on m_clock.
AgentResultPanelController::AgentResultPanelController(std::function<void(const QUuid&)> onFollowUp, Desktop desktop,
                                                       QObject* parent)
    : QObject(parent)
    , m_desktop(withDefaults(std::move(desktop)))
    , m_clock(*m_desktop.clock)
    , m_onFollowUp(std::move(onFollowUp))
    , m_frameAnimation(new ClockTween(m_clock, this))
{
    // The panel coming or going moves a card that is up.
    connect(&CoveredArea::shared(), &CoveredArea::regionChanged, this, [this] {
        // Keeps the present size state, so a bubble moves as a bubble.
        if (isPanelVisible())
            layoutPanel(m_model.isExpanded(), true);
    });
}

AgentResultPanelController::~AgentResultPanelController()
{
    // The window has no parent to free it. It goes here, before the members do, because its view
    // holds a reference to m_model. After a dismissal the pointer is null and this does nothing.
    delete m_panel;
}

bool AgentResultPanelController::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void AgentResultPanelController::show(const AgentTaskResult& result, const QColor& accentColor)
{
    m_model.setResult(result);
    m_model.setAccentColor(accentColor);
    // Set before the window is made, so that a new view starts with the open card and has no
    // switch to animate.
    m_model.setExpanded(true);
    if (!m_panel)
        m_panel = makePanel();
    // Placed before it is shown and without animation, so the card appears where it belongs.
    layoutPanel(true, false);
    m_panel->show();
    m_panel->raise();
    // A card already up still has its sampler and perhaps a collapse waiting; both end here, so
    // that one sampler runs and the new result gets its full time.
    removeMouseMonitors();
    // The present place is the starting point, so a pointer that rests outside the card does not
    // count as a move and the card stays open until it moves.
    m_lastPointerLocation = m_desktop.pointerLocation();
    m_mouseMoveMonitor = m_clock.repeat(pointerSampleInterval, this, [this] { samplePointer(); });
}

OwnWindow* AgentResultPanelController::makePanel()
{
    // Clickable, but never activated: typing goes on in the application in front.
    auto* panel = new OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    panel->setObjectName(QStringLiteral("AgentResultPanel"));
    panel->setGivesWayToCovers();
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setFocusPolicy(Qt::NoFocus);
    // The window is deleted later than dismiss returns and may outlast the controller, so each
    // callback checks that it is still there.
    const QPointer<AgentResultPanelController> self(this);
    AgentResultCardView::Callbacks callbacks{
        [self] {
            if (self)
                self->triggerFollowUp();
        },
        [self] {
            if (self)
                self->dismiss();
        },
        [self] {
            if (self)
                self->expand();
        },
    };
    m_view = new AgentResultCardView(m_model, m_clock, std::move(callbacks), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    panel->resize(expandedSize.toSize());
    return panel;
}

// Takes the first screen whose whole frame holds the pointer, so a pointer over a reserved edge
// still counts. Otherwise it falls back to the main screen, and without one to an empty rectangle.
QRectF AgentResultPanelController::visibleFrameUnderPointer() const
{
    const QPointF pointer = m_desktop.pointerLocation();
    const Screens screens = m_desktop.screens();
    for (const ScreenArea& screen : screens.all) {
        if (GlobalCoordinates::contains(screen.frame, pointer))
            return screen.visibleFrame;
    }
    return screens.main ? screens.main->visibleFrame : QRectF();
}

// Example: for a visible frame with x 0 to 1920 and y 40 to 1080, the open card at stackIndex 0 is
// wanted at x 1920 - 340 - 12 = 1568 and y 1080 - 232 - 8 = 840, the bubble at 1820 and 984. Both
// have their top at 1072 and their right edge at 1908, so the window shrinks towards that corner.
// Each stack place lowers y by 64. The covered region may then shift the result.
QRectF AgentResultPanelController::targetFrame(bool expanded) const
{
    const QRectF visible = visibleFrameUnderPointer();
    const QSizeF size = expanded ? expandedSize : collapsedSize;
    const qreal x = visible.right() - size.width() - rightInset;
    // Global coordinates grow upwards: the top of the visible frame is its largest y.
    const qreal y = visible.top() + visible.height() - size.height() - topInset - stackStep * stackIndex;
    // Off the panel, in the toolkit's coordinates that the panel's place is known in.
    const GlobalCoordinates coordinates = m_desktop.coordinates();
    const QRect wanted = coordinates.toQt(QRectF(QPointF(x, y), size)).toRect();
    const QRect work = coordinates.toQt(visible).toRect();
    const QRect placed = FloatingPlacement::clear(wanted, {work, work}, m_desktop.covered());
    return coordinates.fromQt(QRectF(placed));
}

void AgentResultPanelController::layoutPanel(bool expanded, bool animated)
{
    if (!m_panel)
        return;
    setPanelFrame(targetFrame(expanded), animated);
}

void AgentResultPanelController::setPanelFrame(const QRectF& globalFrame, bool animated)
{
    const GlobalCoordinates coordinates = m_desktop.coordinates();
    const QRectF target = coordinates.toQt(globalFrame);
    // A running animation would go on writing its own frames over the new one.
    m_frameAnimation->stop();
    if (!animated) {
        m_panel->setGeometry(target.toRect());
        return;
    }
    // Starts from where the window is now, so a change halfway through an animation goes on
    // without a jump.
    const QRectF from = QRectF(m_panel->geometry());
    m_frameAnimation->start(ClockTween::easing(frameCurve(), frameAnimationSeconds),
                            [this, from, target](double progress) {
                                if (m_panel)
                                    m_panel->setGeometry(interpolate(from, target, progress).toRect());
                            });
}

void AgentResultPanelController::triggerFollowUp()
{
    if (m_model.result())
        m_onFollowUp(m_model.result()->taskID);
}

void AgentResultPanelController::samplePointer()
{
    const QPointF location = m_desktop.pointerLocation();
    // The same place as at the last sample is no move, so a resting pointer neither starts nor
    // cancels a collapse.
    if (m_lastPointerLocation == location)
        return;
    m_lastPointerLocation = location;
    handleMouseMoved();
}

bool AgentResultPanelController::isPointerInsidePanel() const
{
    const QRectF frame = m_desktop.coordinates().fromQt(QRectF(m_panel->geometry()));
    return GlobalCoordinates::contains(frame, m_desktop.pointerLocation());
}

void AgentResultPanelController::handleMouseMoved()
{
    if (!isPanelVisible())
        return;
    // Opening the bubble again is the view's business: hover or tap.
    if (!m_model.isExpanded())
        return;
    // Being inside calls off a collapse that waits; the next move outside starts the full delay
    // again.
    if (isPointerInsidePanel())
        m_pendingCollapseWorkItem.cancel();
    else
        scheduleCollapse();
}

void AgentResultPanelController::scheduleCollapse()
{
    // The first time the pointer left counts; moving about outside does not put the collapse off.
    if (m_pendingCollapseWorkItem.isActive())
        return;
    // Example: the pointer leaves at 0 ms and moves again outside at 200 ms; the card still
    // collapses at 600 ms, not at 800.
    m_pendingCollapseWorkItem = m_clock.schedule(collapseDelay, this, [this] {
        // Lets go of the finished timer, so that isActive does not hold back a later collapse. The
        // pointer is then looked at afresh, as it may have come back since the last sample.
        m_pendingCollapseWorkItem.cancel();
        if (isPanelVisible() && !isPointerInsidePanel())
            collapse();
    });
}

void AgentResultPanelController::collapse()
{
    if (!isPanelVisible() || !m_model.isExpanded())
        return;
    // The view swaps to the bubble at once, inside this call; the window then shrinks around it.
    m_model.setExpanded(false);
    layoutPanel(false, true);
}

void AgentResultPanelController::expand()
{
    if (!isPanelVisible() || m_model.isExpanded())
        return;
    // A collapse still waiting would otherwise close the card just opened.
    m_pendingCollapseWorkItem.cancel();
    m_model.setExpanded(true);
    layoutPanel(true, true);
}

void AgentResultPanelController::removeMouseMonitors()
{
    m_pendingCollapseWorkItem.cancel();
    m_mouseMoveMonitor.cancel();
    m_lastPointerLocation.reset();
}

void AgentResultPanelController::dismiss()
{
    // Sampling stops first, so no tick can act on a card that is being taken down.
    removeMouseMonitors();
    m_model.setResult(std::nullopt);
    m_frameAnimation->stop();
    if (m_panel) {
        m_panel->hide();
        // A button of the card may be what asked for this: the window goes once that click is over.
        m_panel->deleteLater();
        // With the pointer empty the card counts as gone at once, although the window still
        // exists, and a later show makes a new one.
        m_panel = nullptr;
    }
    // The owner may let go of this controller from here on.
    if (const std::function<void()> dismissed = onDismiss)
        dismissed();
}

} // namespace kolvi
