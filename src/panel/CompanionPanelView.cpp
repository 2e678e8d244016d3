#include "panel/CompanionPanelView.h"

#include "panel/PanelAgentTaskContent.h"
#include "panel/YorbAuthView.h"
#include "agent/YorbAgentManager.h"
#include "app/core/AuthManager.h"
#include "panel/shell/YorbPanelBackground.h"
#include "panel/shell/YorbPanelChrome.h"
#include "companion/CompanionIntegrations.h"
#include "companion/CompanionManager.h"
#include "platform/AppConfig.h"
#include "platform/NotificationHub.h"
#include "tools/SpotifyNowPlayingManager.h"
#include "tools/YorbIntegrationsManager.h"
#include "tools/YorbUpcomingEventsCard.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kolvi {

CompanionPanelView::CompanionPanelView(CompanionManager& companionManager, AuthManager& authManager,
                                       SpotifyNowPlayingManager& nowPlaying, YorbPanelChrome& chrome, QWidget* parent)
    : QWidget(parent)
    , m_companionManager(companionManager)
    , m_authManager(authManager)
    , m_nowPlaying(nowPlaying)
    , m_chrome(chrome)
    , m_layout(new QVBoxLayout(this))
    , m_reveal(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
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
    connect(&m_authManager, &AuthManager::currentUserChanged, this, &CompanionPanelView::showGate);
    showGate();
}

void CompanionPanelView::showGate()
{
    const QWidget* before = currentContent();
    if (!m_authManager.isSignedIn()) {
        if (!m_authView) {
            // A form shown again starts empty, in sign-in mode.
            m_authView = new YorbAuthView(m_authManager, true, &m_chrome);
            m_layout->addWidget(m_authView, 0, Qt::AlignHCenter | Qt::AlignTop);
        }
        if (m_homePage)
            m_homePage->hide();
        if (m_agentTaskPage)
            m_agentTaskPage->hide();
        m_authView->show();
    } else {
        delete m_authView;
        if (!m_homePage) {
            m_homePage = new YorbPanelBackground(makeHomeDashboard(), &m_chrome);
            m_layout->addWidget(m_homePage);
            connect(&m_companionManager.yorbAgentManager(), &YorbAgentManager::isRunningAgentTaskChanged, this,
                    &CompanionPanelView::followAgentTask);
        }
        followAgentTask();
        return;
    }
    if (currentContent() == before)
        return;
    updateGeometry();
    NotificationHub::shared().post(NotificationHub::PanelResize);
}

void CompanionPanelView::followAgentTask()
{
    const QWidget* before = currentContent();
    YorbAgentManager& agent = m_companionManager.yorbAgentManager();
    m_page = agent.isRunningAgentTask() ? Page::agentTask : Page::home;
    if (m_page == Page::agentTask && !m_agentTaskPage) {
        m_agentTaskContent = new PanelAgentTaskContent(agent);
        m_agentTaskPage = new YorbPanelBackground(m_agentTaskContent, &m_chrome);
        m_layout->addWidget(m_agentTaskPage);
        // The page follows its content's height as steps and the confirmation come and go.
        connect(&agent, &YorbAgentManager::agentStepsChanged, this, &CompanionPanelView::askForFit);
        connect(&agent, &YorbAgentManager::pendingConfirmationRequestChanged, this, &CompanionPanelView::askForFit);
    }
    m_homePage->setVisible(m_page == Page::home);
    if (m_agentTaskPage)
        m_agentTaskPage->setVisible(m_page == Page::agentTask);
    if (currentContent() != before)
        askForFit();
}

void CompanionPanelView::askForFit()
{
    updateGeometry();
    NotificationHub::shared().post(NotificationHub::PanelResize);
}

QWidget* CompanionPanelView::makeHomeDashboard()
{
    auto* page = new QWidget;
    page->setMinimumHeight(300);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 6, 0, 6);
    const QString proxyBaseURL = AppConfig::value(AppConfig::ProxyBaseURL, QString());
    m_upcomingEventsCard = new YorbUpcomingEventsCard(
        [this, proxyBaseURL] { return std::make_unique<YorbUpcomingEventsLoader>(proxyBaseURL, m_authManager); },
        [this] { openConnections(); }, 2);
    column->addWidget(m_upcomingEventsCard);
    column->addStretch(1);
    return page;
}

void CompanionPanelView::openConnections()
{
    // The panel has no connections page yet: the link starts connecting the calendar itself.
    if (YorbIntegrationsManager* integrations = m_companionManager.yorbIntegrationsManager().manager())
        QCoro::connect(integrations->connect(QStringLiteral("google"), QStringLiteral("/oauth/google/start")), this,
                       [] {});
}

QWidget* CompanionPanelView::currentContent() const
{
    if (m_authView)
        return m_authView;
    return m_page == Page::agentTask ? m_agentTaskPage : m_homePage;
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
