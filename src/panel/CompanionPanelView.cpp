/*
 * Shows one of three faces in the panel: the sign-in form, the improved-text card, or the rail
 * beside the current page. The row with rail and router is built once and hidden behind the other
 * two, which are made anew for each showing and deleted when another face takes over. Changes of
 * the user or of the improved text lead to showGate(), which swaps faces only if currentGate()
 * differs from m_gate, then asks for a new panel size. Appearing and disappearing are played on a
 * still picture of the content, laid over the live widgets while these are made transparent.
 */
#include "panel/CompanionPanelView.h"

#include "agent/YorbAgentManager.h"
#include "core/AuthManager.h"
#include "glass/PanelAppearance.h"
#include "glass/YorbPanelBackground.h"
#include "glass/YorbPanelChrome.h"
#include "panel/ImprovedTextCard.h"
#include "panel/NavigationRail.h"
#include "panel/PanelCompanionState.h"
#include "panel/PanelPage.h"
#include "panel/PanelPointerTracker.h"
#include "panel/PanelRouter.h"
#include "panel/RevealPicture.h"
#include "panel/YorbAuthView.h"
#include "tools/services/SpotifyNowPlayingManager.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace kolvi {

namespace {

constexpr int revealMs = 360;
constexpr int concealMs = 150;

// A spring of a little under critical damping: a small overshoot, then at rest.
QEasingCurve revealCurve()
{
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.9);
    return curve;
}

// Changes a copy, so only the context handed to the router carries this view's tracker; the rail
// and m_context keep what the caller gave.
PanelContext withPointer(PanelContext context, PanelPointerTracker* pointer)
{
    context.pointer = pointer;
    return context;
}

} // namespace

// Members are initialised in the order the header declares them, and some need earlier ones: the
// tracker and the page glass take m_row, and the router takes the tracker. Keep that order when
// moving declarations.
CompanionPanelView::CompanionPanelView(const PanelContext& context, const PanelGlass& glass, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_glass(glass)
    , m_content(new QWidget(this))
    , m_layout(new QVBoxLayout(m_content))
    , m_contentFade(new QGraphicsOpacityEffect(m_content))
    , m_picture(new RevealPicture(this))
    , m_row(new QWidget)
    , m_pointer(new PanelPointerTracker(m_row, this))
    , m_rail(
          new NavigationRail(context, glass.wallpaperTint, glass.backdrop, [this](Page page) { setPanelPage(page); }))
    , m_router(new PanelRouter(withPointer(context, m_pointer)))
    , m_pageGlass(new YorbPanelBackground(m_row, glass))
    , m_reveal(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The effect is on only during an animation; otherwise the content is painted directly.
    m_contentFade->setEnabled(false);
    m_content->setGraphicsEffect(m_contentFade);
    // The picture is in no layout: animateReveal() gives it its size and place.
    m_picture->hide();

    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    m_router->setFixedWidth(PanelPage::columnWidth);
    row->addWidget(m_router);
    // Makes Qt send the row hover events, which eventFilter() turns into the pointer's location in
    // the row's own coordinates.
    m_row->setAttribute(Qt::WA_Hover);
    m_row->installEventFilter(this);
    m_layout->addWidget(m_pageGlass);
    m_pageGlass->hide();

    m_reveal->setStartValue(0.0);
    m_reveal->setEndValue(1.0);
    connect(m_reveal, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { showRevealProgress(value.toReal()); });
    // Qt emits this when the animation reaches its end, not when animateReveal() stops it halfway,
    // so a reversal doesn't clear the picture that the next run is about to replace.
    connect(m_reveal, &QVariantAnimation::finished, this, [this] {
        m_picture->hide();
        // The picture is as large as the panel and is taken anew at the next reveal.
        m_picture->setPicture(QPixmap());
        m_contentFade->setEnabled(false);
    });
    connect(&m_context.appearance, &PanelAppearance::animatingIn, this, &CompanionPanelView::revealPanel);
    connect(&m_context.appearance, &PanelAppearance::animatingOut, this, &CompanionPanelView::concealPanel);
    connect(m_router, &PanelRouter::fitRequested, this, &CompanionPanelView::askForFit);
    connect(m_router, &PanelRouter::currentPageChanged, m_rail, &NavigationRail::setCurrentPage);
    connect(&m_context.authManager, &AuthManager::currentUserChanged, this, &CompanionPanelView::showGate);
    connect(&m_context.companion, &PanelCompanionState::currentImprovedTextChanged, this,
            &CompanionPanelView::showGate);
    connect(&m_context.agentManager, &YorbAgentManager::isRunningAgentTaskChanged, this,
            [this] { followAgentTask(m_context.agentManager.isRunningAgentTask()); });
    // Escape reaches the panel wherever the keyboard is in it, also where no field has it (a key
    // then goes to the window, not down to this view).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &CompanionPanelView::dismissPanel);
    // The first face is built directly: m_gate starts as signIn, so showGate() would take a
    // signed-out user's form for already shown and build nothing.
    m_gate = currentGate();
    m_gate == Gate::pages ? showPages() : m_gate == Gate::signIn ? showSignIn() : showImprovedText();
}

CompanionPanelView::Page CompanionPanelView::page() const
{
    return m_router->currentPage();
}

ImprovedTextCard* CompanionPanelView::improvedTextCard() const
{
    // The cast holds because showImprovedText() alone fills m_cardGlass, with this type of
    // content. The pointer turns null by itself when the glass is deleted.
    return m_cardGlass ? static_cast<ImprovedTextCard*>(m_cardGlass->content()) : nullptr;
}

CompanionPanelView::Gate CompanionPanelView::currentGate() const
{
    if (!m_context.authManager.isSignedIn())
        return Gate::signIn;
    if (m_context.companion.currentImprovedText())
        return Gate::improvedText;
    return Gate::pages;
}

void CompanionPanelView::showGate()
{
    const Gate gate = currentGate();
    // Signals may repeat without a change of face. Returning here keeps the form that is up, with
    // whatever has been typed into it, instead of building a fresh one.
    if (gate == m_gate)
        return;
    // Set before the face is built, so that a page change arriving meanwhile is already judged by
    // the new gate.
    m_gate = gate;
    switch (gate) {
    case Gate::signIn:
        showSignIn();
        break;
    case Gate::improvedText:
        showImprovedText();
        break;
    case Gate::pages:
        showPages();
        break;
    }
    askForFit();
}

void CompanionPanelView::showSignIn()
{
    // There may be no card, and deleting a null pointer does nothing. The form needs no such step,
    // since this runs only when the gate changes to signIn or at construction.
    delete m_cardGlass;
    m_pageGlass->hide();
    m_router->dropPage();
    // A form shown again starts empty, in sign-in mode.
    m_authView = new YorbAuthView(m_context.authManager, m_context.dismissPanel, m_glass);
    m_layout->addWidget(m_authView, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_authView->show();
}

void CompanionPanelView::showImprovedText()
{
    delete m_authView;
    m_pageGlass->hide();
    m_router->dropPage();
    m_cardGlass = new YorbPanelBackground(new ImprovedTextCard(m_context.companion, m_context.dismissPanel), m_glass);
    m_layout->addWidget(m_cardGlass, 0, Qt::AlignHCenter | Qt::AlignTop);
    // A hidden widget takes no room in its layout, so the new size asked for afterwards would
    // leave the card out without this.
    m_cardGlass->show();
}

void CompanionPanelView::showPages()
{
    delete m_authView;
    delete m_cardGlass;
    // An agent task waiting for the user's answer must never be out of reach behind a gate's return.
    const Page page = m_context.agentManager.pendingConfirmationRequest() ? Page::agentTask : m_router->currentPage();
    m_pageGlass->show();
    m_router->showPage(page);
    // Told directly, so that the rail is right even when the router's page is the same as before
    // the gate.
    m_rail->setCurrentPage(page);
}

void CompanionPanelView::setPanelPage(Page page)
{
    if (m_gate == Gate::pages)
        m_router->showPage(page);
    else
        m_router->setCurrentPage(page);
}

void CompanionPanelView::dismissPanel()
{
    m_context.dismissPanel();
}

void CompanionPanelView::followAgentTask(bool isRunning)
{
    // Behind a gate the page stays as it is.
    if (m_gate != Gate::pages)
        return;
    // The end of a task moves the panel only if its page is still open: a user who has gone to
    // another page meanwhile stays there.
    if (isRunning)
        setPanelPage(Page::agentTask);
    else if (page() == Page::agentTask)
        setPanelPage(Page::home);
}

void CompanionPanelView::askForFit()
{
    // Marks the cached size hint as outdated first, so that the resize works with the size of the
    // new content.
    updateGeometry();
    m_context.postPanelResize();
}

// Only listens: the base class returns false, so the row still gets its events. On leaving, the
// location becomes empty instead of staying at the last point.
bool CompanionPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_row) {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
            updatePointerLocation(static_cast<QHoverEvent*>(event)->position());
        else if (event->type() == QEvent::HoverLeave)
            updatePointerLocation(std::nullopt);
    }
    return QWidget::eventFilter(watched, event);
}

void CompanionPanelView::updatePointerLocation(std::optional<QPointF> location)
{
    m_pointer->updatePointerLocation(location);
}

void CompanionPanelView::updateMascotFrame(const QRectF& frame)
{
    m_pointer->updateMascotFrame(frame);
}

std::optional<QPointF> CompanionPanelView::pointerLocationInMascot() const
{
    return m_pointer->pointerLocationInMascot();
}

QPointF CompanionPanelView::revealAnchor(qreal caretOffsetX)
{
    // The offset counts from the middle of the panel: 0 gives 0.5, 166 of 664 gives 0.75, and -400
    // would fall outside and is held at 0.
    return {std::clamp(caretOffsetX / panelWidth + 0.5, 0.0, 1.0), 0.0};
}

void CompanionPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Started here as well as in revealPanel(), so a panel that is shown without an announced
    // reveal is covered too.
    m_context.nowPlaying.startPolling();
}

void CompanionPanelView::revealPanel()
{
    m_context.nowPlaying.startPolling();
    animateReveal(true);
}

void CompanionPanelView::concealPanel()
{
    // The music player is asked only while the panel can be seen.
    m_context.nowPlaying.stopPolling();
    animateReveal(false);
}

// Takes the picture and starts the run. The order matters: the old run is stopped, then the effect
// is switched off before grab(), because content still at opacity 0 from an interrupted run would
// give an empty picture. Only then is the live content hidden beneath it. m_isRevealed changes at
// the start of the run, not at its end.
void CompanionPanelView::animateReveal(bool revealed)
{
    m_isRevealed = revealed;
    m_reveal->stop();
    // Every reveal starts from the concealed look, even over a panel that is visible already.
    const qreal from = revealed ? 0.0 : 1.0;
    m_picture->setGeometry(rect());
    m_contentFade->setEnabled(false);
    m_picture->setPicture(m_content->grab());
    m_contentFade->setOpacity(0);
    m_contentFade->setEnabled(true);
    m_picture->show();
    m_picture->raise();
    // Applied at once, so the picture doesn't appear at the scale and opacity left by the previous
    // run.
    showRevealProgress(from);
    m_reveal->setStartValue(from);
    m_reveal->setEndValue(revealed ? 1.0 : 0.0);
    m_reveal->setDuration(revealed ? revealMs : concealMs);
    m_reveal->setEasingCurve(revealed ? revealCurve() : QEasingCurve(QEasingCurve::InQuad));
    m_reveal->start();
}

void CompanionPanelView::showRevealProgress(qreal progress)
{
    // The scale goes from 0.92 at progress 0 through 0.96 at 0.5 to 1. The reveal curve peaks near
    // 1.03, which takes the picture to about 1.002 before it settles.
    m_picture->setScale(concealedScale + (1 - concealedScale) * progress, revealAnchor(m_glass.chrome.caretOffsetX()));
    // Opacity belongs to the window around the view, so a view that is its own window is only
    // scaled. The clamp is needed because the reveal curve overshoots 1.
    if (QWidget* top = window(); top && top != this)
        top->setWindowOpacity(std::clamp(progress, 0.0, 1.0));
}

} // namespace kolvi
