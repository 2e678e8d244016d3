#pragma once

#include "panel/PanelAgentTaskContent.h"
#include "panel/YorbAuthView.h"
#include "tools/YorbUpcomingEventsCard.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QVariantAnimation;

namespace kolvi {

class AuthManager;
class CompanionManager;
class SpotifyNowPlayingManager;

class YorbPanelChrome;

// The panel's root view. While nobody is signed in it shows the sign-in form in place of its pages;
// otherwise the current page (home at first). It plays the appear and disappear animations the panel
// manager announces and asks for a re-fit whenever what it shows changes.
class CompanionPanelView : public QWidget {
    Q_OBJECT
public:
    enum class Page { home, agentTask };

    CompanionPanelView(CompanionManager& companionManager, AuthManager& authManager,
                       SpotifyNowPlayingManager& nowPlaying, YorbPanelChrome& chrome, QWidget* parent = nullptr);

    Page page() const { return m_page; }
    // The sign-in form while it is shown, else null.
    YorbAuthView* authView() const { return m_authView; }
    bool isRevealed() const { return m_isRevealed; }
    // The live agent task page while it is shown, else null.
    PanelAgentTaskContent* agentTaskContent() const { return m_agentTaskContent; }
    // The home page's calendar glance, once the home page exists.
    YorbUpcomingEventsCard* upcomingEventsCard() const { return m_upcomingEventsCard; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showGate();
    // Shows the page the signed-in panel is on: the running agent task's while one runs, else home.
    void followAgentTask();
    void askForFit();
    void revealPanel();
    void concealPanel();
    QWidget* currentContent() const;
    void animateReveal(bool revealed);
    QWidget* makeHomeDashboard();
    void openConnections();

    CompanionManager& m_companionManager;
    AuthManager& m_authManager;
    SpotifyNowPlayingManager& m_nowPlaying;
    YorbPanelChrome& m_chrome;
    Page m_page = Page::home;
    bool m_isRevealed = false;
    QVBoxLayout* m_layout;
    QPointer<YorbAuthView> m_authView;
    QPointer<QWidget> m_homePage;
    QPointer<QWidget> m_agentTaskPage;
    QPointer<PanelAgentTaskContent> m_agentTaskContent;
    QPointer<YorbUpcomingEventsCard> m_upcomingEventsCard;
    QVariantAnimation* m_reveal;
};

} // namespace kolvi
