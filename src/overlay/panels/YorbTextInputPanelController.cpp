/*
 * Runs the typed-request card from showing to hiding. A show() that passes the open rule fills the
 * one long-lived window with a view seeded from the kept draft and reply, sizes it, places it and
 * then takes the keyboard. The view answers through callbacks that end in submit(), dismiss() and
 * the drag steps. Places are kept in global coordinates, where a frame's origin is its bottom-left
 * corner; panelFrame() and moveOrigin() convert from and to Qt's. Sizing has to come before
 * placing, because that conversion uses the window's height.
 */
#include "overlay/panels/YorbTextInputPanelController.h"

#include "overlay/panels/TextInputPanelPlacement.h"
#include "overlay/panels/YorbTextInputView.h"
#include "overlay/panels/YorbTextInputWindow.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/X11InputFocus.h"
#include "ui/CoveredArea.h"
#include "ui/FloatingPlacement.h"
#include "ui/ScreenLocator.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

namespace kolvi {

YorbTextInputPanelController::YorbTextInputPanelController(SubmitHandler onSubmit, OpenRule canOpen, QObject* parent)
    : YorbTextInputPanelController(std::move(onSubmit), std::move(canOpen), Environment{Clock::system(), {}, {}},
                                   parent)
{
}

// Both handlers are later called without a check, so they must hold something callable. The clock
// is kept by reference and has to outlive the controller.
YorbTextInputPanelController::YorbTextInputPanelController(SubmitHandler onSubmit, OpenRule canOpen,
                                                           Environment environment, QObject* parent)
    : QObject(parent)
    , m_onSubmit(std::move(onSubmit))
    , m_canOpen(std::move(canOpen))
    , m_clock(environment.clock)
    , m_pointer(environment.pointer ? std::move(environment.pointer)
                                    : PointerSource(&GlobalCoordinates::pointerLocation))
    , m_focus(environment.focus ? std::move(environment.focus) : std::make_shared<X11InputFocus>())
{
}

YorbTextInputPanelController::~YorbTextInputPanelController()
{
    // The window has no Qt parent, so nothing else deletes it along with the controller. The view
    // is its child and goes with it; before the first show() the pointer is null and the delete
    // does nothing.
    delete m_panel;
}

void YorbTextInputPanelController::show(bool force)
{
    if (!force && !m_canOpen())
        return;
    // Read before anything is shown, because it decides below whether the focused window is
    // recorded.
    const bool wasVisible = isVisible();
    if (!m_panel)
        makePanel();

    // Every callback holds the controller weakly: a view outliving it does nothing.
    QPointer<YorbTextInputPanelController> self(this);
    auto call = [self](void (YorbTextInputPanelController::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };
    YorbTextInputView::Callbacks callbacks{
        [self](const QString& text) {
            // Kept on each edit, so the draft outlives the view and seeds the next one.
            if (self)
                self->m_draftText = text;
        },
        [self](const QString& text) {
            if (self)
                self->submit(text);
        },
        call(&YorbTextInputPanelController::dismiss),
        call(&YorbTextInputPanelController::beginDrag),
        call(&YorbTextInputPanelController::moveDrag),
        call(&YorbTextInputPanelController::endDrag),
    };
    // A fresh view on every showing, so nothing of the last one (hover, drag) lingers.
    if (m_view) {
        m_view->hide();
        // Deferred, since show() may be reached from one of the old view's own handlers, which
        // must be able to return first.
        m_view->deleteLater();
    }
    m_view = new YorbTextInputView(m_draftText, m_replyText, panelWidth, std::move(callbacks), m_clock, m_panel);
    connect(m_view, &YorbTextInputView::contentHeightChanged, this, &YorbTextInputPanelController::fitToContent);
    m_view->show();
    fitToContent();
    if (m_userChosenOrigin)
        moveOrigin(*m_userChosenOrigin);
    else
        placeAtDefaultPosition();
    // Also applies to a remembered place, which may now be off screen. m_userChosenOrigin itself
    // isn't changed, so the user's choice is tried again on the next showing.
    pullOntoScreen();

    // On a repeated show() the panel may itself have the keyboard; recording it then would lose
    // the window to return to.
    if (!wasVisible)
        m_previousFocus = m_focus->focusedWindow();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    QPointer<YorbTextInputView> view = m_view;
    QMetaObject::invokeMethod(
        this,
        [view] {
            if (view)
                view->setFocus(Qt::ActiveWindowFocusReason);
        },
        Qt::QueuedConnection);
}

void YorbTextInputPanelController::makePanel()
{
    m_panel = new YorbTextInputWindow;
    m_panel->resize(panelWidth, minimumHeight);
}

YorbTextInputWindow* YorbTextInputPanelController::panel() const
{
    return m_panel;
}

YorbTextInputView* YorbTextInputPanelController::view() const
{
    return m_view;
}

bool YorbTextInputPanelController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void YorbTextInputPanelController::hide()
{
    orderOut();
}

// Only stores the text: a view takes its reply when constructed, so a card already up shows it
// after the next show().
void YorbTextInputPanelController::setReplyText(const QString& text)
{
    m_replyText = text;
}

void YorbTextInputPanelController::submit(const QString& text)
{
    // "  hi " is handed on as "hi", while blank text leaves the panel open and the draft
    // untouched.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    m_draftText.clear();
    m_replyText.reset();
    orderOut();
    // Runs last, with draft and reply cleared and the panel gone, so a handler that opens the
    // panel again starts from an empty card.
    m_onSubmit(trimmed);
}

// Drops the reply but keeps the draft, unlike submit(), which clears both, and hide(), which keeps
// both.
void YorbTextInputPanelController::dismiss()
{
    m_replyText.reset();
    orderOut();
}

void YorbTextInputPanelController::beginDrag()
{
    m_dragAnchorOrigin = m_panel ? std::optional<QPointF>(panelFrame().topLeft()) : std::nullopt;
    m_dragAnchorMouse = m_pointer();
}

void YorbTextInputPanelController::moveDrag()
{
    if (!m_panel || !m_dragAnchorOrigin || !m_dragAnchorMouse)
        return;
    // Measured from the fixed anchors rather than the last step, so rounding doesn't add up. With
    // origin (100, 200) and the mouse taken at (150, 210), a pointer at (170, 190) gives (120,
    // 180).
    moveOrigin(*m_dragAnchorOrigin + (m_pointer() - *m_dragAnchorMouse));
}

void YorbTextInputPanelController::endDrag()
{
    m_dragAnchorOrigin.reset();
    m_dragAnchorMouse.reset();
    m_userChosenOrigin = m_panel ? std::optional<QPointF>(panelFrame().topLeft()) : std::nullopt;
}

void YorbTextInputPanelController::fitToContent()
{
    if (!m_panel || !m_view)
        return;
    // The bottom edge stays where it is, so the field grows upwards as a reply arrives or lines add up.
    const QRectF before = panelFrame();
    // Measured now, not when the layouts next get round to it.
    for (QWidget* child : m_view->findChildren<QWidget*>())
        child->updateGeometry();
    // Layouts cache their size hints; without this, sizeHint() below could still give the old
    // height.
    for (QLayout* layout : m_view->findChildren<QLayout*>())
        layout->invalidate();
    const int height = std::max(minimumHeight, m_view->sizeHint().height());
    m_view->setGeometry(0, 0, panelWidth, height);
    m_panel->resize(panelWidth, height);
    // Must follow setGeometry(), since cardRect() is derived from the view's current size.
    m_panel->setCardRect(m_view->cardRect(), YorbTextInputView::cornerRadius);
    // With the origin at y 100, growing from 60 to 140 moves the top from 160 to 240 and leaves
    // the bottom at 100.
    moveOrigin(before.topLeft());
}

QRectF YorbTextInputPanelController::panelFrame() const
{
    return GlobalCoordinates::current().fromQt(QRectF(m_panel->geometry()));
}

void YorbTextInputPanelController::moveOrigin(const QPointF& origin)
{
    const QRectF frame(origin, QSizeF(m_panel->size()));
    m_panel->move(GlobalCoordinates::current().toQt(frame).topLeft().toPoint());
}

void YorbTextInputPanelController::placeAtDefaultPosition()
{
    // Without an origin to use, the window stays where it is.
    const auto origin = TextInputPanelPlacement::defaultOrigin(QSizeF(m_panel->size()), m_pointer(),
                                                               TextInputPanelPlacement::currentScreens(),
                                                               TextInputPanelPlacement::currentMainScreen());
    if (origin)
        moveOrigin(*origin);
}

void YorbTextInputPanelController::pullOntoScreen()
{
    const QRectF frame = panelFrame();
    const QPointF origin = TextInputPanelPlacement::pulledOntoScreen(
        frame, m_pointer(), TextInputPanelPlacement::currentScreens(), TextInputPanelPlacement::currentMainScreen());
    if (origin != frame.topLeft())
        moveOrigin(origin);
    // Comes last because it starts from the position just set.
    keepClearOfPanel();
}

void YorbTextInputPanelController::keepClearOfPanel()
{
    // Works in Qt's coordinates throughout, so it moves the window directly instead of through
    // moveOrigin().
    const QRect frame = m_panel->geometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = ScreenLocator::mainScreen();
    const QRect clear = FloatingPlacement::clear(frame, FloatingPlacement::of(screen), CoveredArea::shared().region());
    if (clear.topLeft() != frame.topLeft())
        m_panel->move(clear.topLeft());
}

void YorbTextInputPanelController::orderOut()
{
    if (!isVisible())
        return;
    // Asked before hiding, which takes the active state away. If the user has already gone to
    // another window, the focus is left there.
    const bool hadKeyboard = m_panel->isActiveWindow();
    m_panel->hide();
    if (hadKeyboard)
        m_focus->focusWindow(m_previousFocus);
}

} // namespace kolvi
