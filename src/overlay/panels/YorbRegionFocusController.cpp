/*
 * Runs the circle-a-region gesture from the Alt hold to the captured image. The hold monitor's
 * begin puts up a panel with the lasso view on the pointer's screen, and its end turns the drawn
 * points into a region. The lasso is then dismissed, and a coroutine captures the region after a
 * short delay and hands the bytes to the companion state. Each gesture begins a region focus
 * there, which is later completed or abandoned. The panel and view pointers are set only while a
 * lasso is up, and the other steps use them to tell.
 */
#include "overlay/panels/YorbRegionFocusController.h"

#include "overlay/panels/LassoRegion.h"
#include "overlay/panels/YorbLassoPanel.h"
#include "overlay/panels/YorbLassoView.h"
#include "overlay/panels/YorbOptionHoldMonitor.h"
#include "overlay/windows/CompanionOverlayState.h"
#include "platform/ClockDelay.h"
#include "platform/OwnerLives.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/XInputKeyListener.h"
#include "speech/capture/CompanionResponseOverlay.h"
#include "ui/ScreenLocator.h"
#include "ui/YorbActionToastPresenter.h"

#include <QGuiApplication>
#include <QScreen>

namespace kolvi {

namespace {

// Fills in only the functions the caller left empty, so a caller can replace one and keep the
// defaults for the others. The rest of the controller calls them without checking that they are
// set.
YorbRegionFocusController::Environment completed(YorbRegionFocusController::Environment environment)
{
    if (!environment.makeKeySource) {
        environment.makeKeySource = [](const QSet<quint32>& keysyms) {
            return std::make_unique<XInputKeyListener>(keysyms);
        };
    }
    if (!environment.capture)
        environment.capture = [](QRectF region) { return captureRegion(region); };
    if (!environment.pointer)
        environment.pointer = &GlobalCoordinates::pointerLocation;
    if (!environment.composited)
        environment.composited = &CompositorProbe::isCompositing;
    if (!environment.showToast) {
        environment.showToast = [](const QString& icon, const QString& title, const QString& subtitle) {
            YorbActionToastPresenter::shared().show(icon, title, subtitle);
        };
    }
    return environment;
}

// The first screen holding the pointer, else the main one.
QScreen* screenForLasso(const QPointF& pointer)
{
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (GlobalCoordinates::contains(coordinates.frameOf(screen), pointer))
            return screen;
    }
    // Also null when there is no main screen; beginLasso() then gives up before creating anything.
    return ScreenLocator::mainScreen();
}

} // namespace

YorbRegionFocusController::YorbRegionFocusController(CompanionOverlayState& companionState, Clock& clock,
                                                     Environment environment, QObject* parent)
    : QObject(parent)
    , m_companionState(companionState)
    , m_clock(clock)
    , m_environment(completed(std::move(environment)))
{
}

YorbRegionFocusController::~YorbRegionFocusController()
{
    // The capture coroutine may still be suspended; its token tells it to stop when it resumes.
    if (m_captureTask)
        m_captureTask->cancel();
    // Deletes the view too, as the panel's child. After a dismissal the pointer is null and this
    // does nothing.
    delete m_lassoPanel;
}

YorbLassoPanel* YorbRegionFocusController::lassoPanel() const
{
    return m_lassoPanel;
}

YorbLassoView* YorbRegionFocusController::lassoView() const
{
    return m_lassoView;
}

void YorbRegionFocusController::start()
{
    // A second start keeps the existing monitor and its key source.
    if (m_optionHoldMonitor)
        return;
    // The handlers run on a later turn of the event loop, and not at all once the controller is gone.
    QPointer<YorbRegionFocusController> self(this);
    auto later = [self](void (YorbRegionFocusController::*step)()) {
        return [self, step] {
            QMetaObject::invokeMethod(
                self, [self, step] { (self->*step)(); }, Qt::QueuedConnection);
        };
    };
    m_optionHoldMonitor = std::make_unique<YorbOptionHoldMonitor>(
        m_environment.makeKeySource(YorbOptionHoldMonitor::interruptingKeysyms()), m_clock,
        later(&YorbRegionFocusController::beginLasso), later(&YorbRegionFocusController::finishLasso));
}

void YorbRegionFocusController::stop()
{
    // Destroying the monitor stops its key source. A capture already under way is left to finish.
    m_optionHoldMonitor.reset();
    if (m_lassoPanel)
        cancelLasso();
}

void YorbRegionFocusController::beginLasso()
{
    if (m_lassoPanel)
        return;
    QScreen* screen = screenForLasso(m_environment.pointer());
    if (!screen)
        return;
    // Kept for finishLasso(), which needs the frame the points were drawn against even if the
    // pointer has since moved to another screen.
    m_lassoFrame = GlobalCoordinates::current().frameOf(screen);

    auto* panel = new YorbLassoPanel(m_environment.composited());
    auto* view = new YorbLassoView(m_lassoFrame, m_clock, m_environment.pointer, panel);
    view->strokeColor = m_companionState.cursorColor().color();
    QPointer<YorbRegionFocusController> self(this);
    view->onCancel = [self] {
        if (self)
            self->cancelLasso();
    };
    // Connected before the timers start, so the first outline already reaches the panel's shape.
    connect(view, &YorbLassoView::drawnRegionChanged, panel, &YorbLassoPanel::applyShape);
    panel->showOnScreen(screen);
    // The panel gets its size in showOnScreen(), so the view can fill it only afterwards.
    view->setGeometry(panel->rect());
    view->show();
    // Key presses go to the focused widget; without this the view might not receive Escape.
    view->setFocus(Qt::ActiveWindowFocusReason);
    view->startFadeTimer();
    m_lassoPanel = panel;
    m_lassoView = view;
    m_companionState.beginRegionFocus();
}

void YorbRegionFocusController::finishLasso()
{
    // The lasso may already be gone when Alt is released, for instance after Escape.
    if (!m_lassoView || !m_lassoPanel)
        return;
    // No region from the drawn points is treated like a cancelled gesture.
    const std::optional<QRectF> region = LassoRegion::capturedRegion(m_lassoView->allDrawnPoints(), m_lassoFrame);
    if (!region) {
        cancelLasso();
        return;
    }
    // The lasso is hidden before the capture, which starts only after captureDelay.
    dismissLasso();
    captureAndHandOver(*region);
}

void YorbRegionFocusController::cancelLasso()
{
    m_companionState.abandonRegionFocus();
    dismissLasso();
}

void YorbRegionFocusController::dismissLasso()
{
    // deleteLater() leaves the view alive until the event loop gets to it, so its timers are
    // stopped now.
    if (m_lassoView)
        m_lassoView->stopFadeTimer();
    if (m_lassoPanel) {
        m_lassoPanel->hide();
        // Escape reaches here from inside the view's own key handler.
        m_lassoPanel->deleteLater();
    }
    // Cleared at once, so a new lasso can begin before the old panel is deleted.
    m_lassoPanel = nullptr;
    m_lassoView = nullptr;
}

QCoro::Task<> YorbRegionFocusController::captureAndHandOver(QRectF region)
{
    // A newer region replaces a capture still under way. Each run checks its own local token,
    // since m_captureTask may by then belong to a later one.
    if (m_captureTask)
        m_captureTask->cancel();
    const CancelTokenPtr token = CancelToken::create();
    m_captureTask = token;
    const QPointer<YorbRegionFocusController> self(this);
    ClockDelay settle(m_clock, captureDelay, this, token);
    co_await settle;
    // The controller may have been destroyed during the wait, so self is tested before any member
    // is used.
    if (!self || token->isCancelled())
        co_return;
    QCoro::Task<std::optional<Result<QByteArray>>> capture = ifOwnerLives(this, m_environment.capture(region));
    const std::optional<Result<QByteArray>> result = co_await capture;
    // An empty result or a cancelled token ends the run before the companion state is touched, so
    // a replaced capture cannot disturb the focus of a newer one.
    if (!result || token->isCancelled())
        co_return;
    if (result->isSuccess()) {
        m_companionState.completeRegionFocus(result->value());
        co_return;
    }
    // A failed and a cancelled capture both give up the focus, but only the failure is shown to
    // the user.
    m_companionState.abandonRegionFocus();
    if (!result->isCancelled())
        m_environment.showToast(QStringLiteral("exclamationmark.triangle"),
                                QStringLiteral("Couldn't capture that region"),
                                QStringLiteral("Try circling it again"));
}

} // namespace kolvi
