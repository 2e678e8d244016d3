#pragma once

#include "panel/PanelContext.h"
#include "panel/PanelPage.h"
#include "panel/pages/home/ResumeCard.h"

#include <QList>
#include <QPointer>

class QBoxLayout;

namespace kolvi {

class AskBar;
class NowPlayingColumn;
class PageErrorLine;
class PlainButton;
class PointerColorSwatch;
class StatusDot;
class YorbMascotView;

// The home page once setup is complete: the header (the tray icon, the status dot, settings and
// close), the mascot looking toward the pointer, the card to resume the last unfinished activity,
// the ask bar (with what the deployment lacks to answer, if anything), the music player and the
// coming events, and the footer with the account, the pointer colours and the power button.
class PanelDashboardContent : public PanelPage {
    Q_OBJECT
public:
    static inline const QString resumeRequest = QStringLiteral("let's pick up where we left off");
    static constexpr std::chrono::milliseconds resumeDelay{300};

    explicit PanelDashboardContent(const PanelContext& context, QWidget* parent = nullptr);

    YorbMascotView* mascot() const { return m_mascot; }
    AskBar* askBar() const { return m_askBar; }
    StatusDot* statusDot() const { return m_statusDot; }
    // While the last activity can be resumed, else null.
    ResumeCard* resumeCard() const { return m_resumeCard; }
    NowPlayingColumn* nowPlaying() const { return m_nowPlaying; }
    // Says what is missing while the deployment gives no proxy address; hidden otherwise.
    PageErrorLine* notConfiguredLine() const { return m_notConfigured; }
    QList<PointerColorSwatch*> swatches() const { return m_swatches; }
    PlainButton* powerButton() const { return m_power; }

    // The ask bar's tap: stops the bar's own recording while listening, does nothing while the
    // companion thinks, else starts a recording.
    void toggleTalk();
    // The resume card's tap: the panel closes, and the request follows a moment later.
    void resumeFromLastActivity();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* header();
    QWidget* footer();
    void showVoiceState();
    void showPointerColor();
    // Reads the last activity again: the card comes, goes or changes.
    void showResumeCard();
    void followPointer();

    PanelContext m_context;
    StatusDot* m_statusDot = nullptr;
    YorbMascotView* m_mascot = nullptr;
    QBoxLayout* m_middle = nullptr;
    QPointer<ResumeCard> m_resumeCard;
    AskBar* m_askBar = nullptr;
    PageErrorLine* m_notConfigured = nullptr;
    NowPlayingColumn* m_nowPlaying = nullptr;
    QList<PointerColorSwatch*> m_swatches;
    PlainButton* m_power = nullptr;
};

} // namespace kolvi
