#pragma once

#include "panel/PanelContext.h"
#include "panel/PanelPageId.h"
#include "panel/YorbAuthView.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QVariantAnimation;

namespace kolvi {

class PanelRouter;
class YorbPanelBackground;
class YorbPanelChrome;

// The panel's root view. While nobody is signed in it shows the sign-in form in place of its pages;
// otherwise the current page (home at first) on the panel's glass. It follows a running agent task
// to its page, plays the appear and disappear animations the panel manager announces and asks for a
// re-fit whenever what it shows changes.
class CompanionPanelView : public QWidget {
    Q_OBJECT
public:
    using Page = PanelPageId;

    CompanionPanelView(const PanelContext& context, YorbPanelChrome& chrome, QWidget* parent = nullptr);

    Page page() const;
    PanelRouter& router() const { return *m_router; }
    // The sign-in form while it is shown, else null.
    YorbAuthView* authView() const { return m_authView; }
    bool isRevealed() const { return m_isRevealed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showGate();
    // The running agent task's page while one runs; when it ends, home in place of its page.
    void followAgentTask();
    void askForFit();
    void revealPanel();
    void concealPanel();
    QWidget* currentContent() const;
    void animateReveal(bool revealed);

    AuthManager& m_authManager;
    YorbAgentManager& m_agentManager;
    SpotifyNowPlayingManager& m_nowPlaying;
    YorbPanelChrome& m_chrome;
    bool m_isRevealed = false;
    QVBoxLayout* m_layout;
    QPointer<YorbAuthView> m_authView;
    PanelRouter* m_router;
    YorbPanelBackground* m_pageGlass;
    QVariantAnimation* m_reveal;
};

} // namespace kolvi
