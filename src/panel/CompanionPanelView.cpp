#include "panel/CompanionPanelView.h"

#include "agent/YorbAgentManager.h"
#include "app/core/AuthManager.h"
#include "panel/PanelRouter.h"
#include "panel/YorbAuthView.h"
#include "panel/shell/YorbPanelBackground.h"
#include "panel/shell/YorbPanelChrome.h"
#include "platform/NotificationHub.h"
#include "tools/SpotifyNowPlayingManager.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kolvi {

CompanionPanelView::CompanionPanelView(const PanelContext& context, YorbPanelChrome& chrome, QWidget* parent)
    : QWidget(parent)
    , m_authManager(context.authManager)
    , m_agentManager(context.agentManager)
    , m_nowPlaying(context.nowPlaying)
    , m_chrome(chrome)
    , m_layout(new QVBoxLayout(this))
    , m_router(new PanelRouter(context))
    , m_pageGlass(new YorbPanelBackground(m_router, &m_chrome))
    , m_reveal(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_pageGlass);
    m_reveal->setDuration(280);
    m_reveal->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (QWidget* top = window(); top && top != this)
            top->setWindowOpacity(value.toReal());
    });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString& name) {
        if (name == NotificationHub::PanelAnimateIn)
            revealPanel();
        else if (name == NotificationHub::PanelAnimateOut)
            concealPanel();
    });
    connect(m_router, &PanelRouter::fitRequested, this, &CompanionPanelView::askForFit);
    connect(&m_authManager, &AuthManager::currentUserChanged, this, &CompanionPanelView::showGate);
    connect(&m_agentManager, &YorbAgentManager::isRunningAgentTaskChanged, this, &CompanionPanelView::followAgentTask);
    showGate();
}

CompanionPanelView::Page CompanionPanelView::page() const
{
    return m_router->currentPage();
}

void CompanionPanelView::showGate()
{
    if (m_authManager.isSignedIn()) {
        delete m_authView;
        m_pageGlass->show();
        // The page comes back built anew, which fits the panel to it.
        followAgentTask();
        return;
    }
    const QWidget* before = currentContent();
    if (!m_authView) {
        // A form shown again starts empty, in sign-in mode.
        m_authView = new YorbAuthView(m_authManager, true, &m_chrome);
        m_layout->addWidget(m_authView, 0, Qt::AlignHCenter | Qt::AlignTop);
    }
    m_pageGlass->hide();
    m_router->dropPage();
    m_authView->show();
    if (currentContent() != before)
        askForFit();
}

void CompanionPanelView::followAgentTask()
{
    // Behind the sign-in form the page stays as it is.
    if (m_authView)
        return;
    if (m_agentManager.isRunningAgentTask())
        m_router->showPage(Page::agentTask);
    else
        m_router->showPage(page() == Page::agentTask ? Page::home : page());
}

void CompanionPanelView::askForFit()
{
    updateGeometry();
    NotificationHub::shared().post(NotificationHub::PanelResize);
}

QWidget* CompanionPanelView::currentContent() const
{
    if (m_authView)
        return m_authView;
    return m_pageGlass;
}

void CompanionPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_nowPlaying.startPolling();
}

void CompanionPanelView::revealPanel()
{
    m_nowPlaying.startPolling();
    animateReveal(true);
}

void CompanionPanelView::concealPanel()
{
    // The music player is asked only while the panel can be seen.
    m_nowPlaying.stopPolling();
    animateReveal(false);
}

void CompanionPanelView::animateReveal(bool revealed)
{
    m_isRevealed = revealed;
    QWidget* top = window();
    if (!top || top == this)
        return;
    // A reveal that interrupts a hide continues from where the fade got to.
    const qreal from = m_reveal->state() == QAbstractAnimation::Running ? top->windowOpacity() : (revealed ? 0.0 : 1.0);
    m_reveal->stop();
    m_reveal->setStartValue(from);
    m_reveal->setEndValue(revealed ? 1.0 : 0.0);
    m_reveal->start();
}

} // namespace kolvi
