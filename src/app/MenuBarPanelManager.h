#pragma once

#include "app/KeyablePanel.h"
#include "app/PanelPlacement.h"
#include "app/StatusItem.h"
#include "glass/PanelAppearance.h"
#include "glass/PanelGlass.h"
#include "panel/CompanionPanelView.h"
#include "platform/Clock.h"
#include "platform/x11/GlobalClickMonitor.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QPropertyAnimation;
class QScreen;

namespace kolvi {

class AuthManager;
class CompanionHomeBridge;
class CompanionManager;
class CompanionMeetingControls;
class CompanionPanelBridge;
class PanelChannel;
class Settings;
class SkillLibrary;
class SpotifyNowPlayingManager;
class YorbVoiceStatusPillController;

// The program's tray presence: the tray icon and the one floating panel that drops down under it.
// Shows, hides, places and re-fits the panel, closes it on a click elsewhere, and answers the
// companion's requests. The voice status pill is never on screen together with the panel.
class MenuBarPanelManager : public QObject {
    Q_OBJECT
public:
    static constexpr qreal panelWidth = 664;
    static constexpr qreal panelHeight = 300;
    static constexpr std::chrono::milliseconds showDelay{300};
    static constexpr std::chrono::milliseconds hideDelay{280};
    static constexpr std::chrono::milliseconds clickOutsideDelay{300};
    static constexpr int resizeDurationMs = 340;

    // What the panel takes from the desktop to learn that the user clicked elsewhere; each one left
    // empty is the desktop's own.
    struct Desktop {
        // Presses of the left and of the right button, whichever window they go to.
        std::unique_ptr<GlobalClickMonitor> leftPresses{};
        std::unique_ptr<GlobalClickMonitor> rightPresses{};
        // Whether a window of the program has the keyboard, as the display says at the moment.
        std::function<bool()> programHasKeyboard{};
    };

    // The panel's pages read and change settings; its glass is drawn from glass.
    MenuBarPanelManager(std::unique_ptr<StatusItem> statusItem, CompanionManager& companionManager,
                        PanelChannel& companionRequests, AuthManager& authManager, Clock& clock, Settings& settings,
                        const PanelGlass& glass, Desktop desktop, QObject* parent = nullptr);
    ~MenuBarPanelManager() override;

    // After 0.3 s: the show rule, then the panel on its default screen.
    void showPanelAfterDelay();
    // Shows the panel on screen, else the tray icon's screen, else the screen under the mouse.
    void showPanel(QScreen* screen = nullptr);
    void hidePanel();
    // The tray icon's click: hides a visible panel, else shows it on the icon's screen.
    void statusItemClicked();
    // Lists the panel in the taskbar rather than keeping it beside the tray only, at once.
    void setShowsInTaskbar(bool inTaskbar);

    // A press of the left or right button with the pointer at globalPos (the click-outside
    // monitor's report): one outside the panel closes it 0.3 s later, once every permission is
    // granted or while the program has the keyboard.
    void handleClickOutside(const QPoint& globalPos);

    KeyablePanel* panel() const { return m_panel; }
    CompanionPanelView* panelView() const { return m_panelView; }
    QSystemTrayIcon* statusItem() const { return m_statusItem->icon(); }
    // The tray item's menu: "Open Kolvi" and "Quit Kolvi".
    QMenu* statusMenu() const { return m_statusItem->menu(); }
    YorbVoiceStatusPillController* voiceStatusPill() const { return m_voiceStatusPill.get(); }
    SpotifyNowPlayingManager& spotifyNowPlaying() const { return *m_spotifyNowPlaying; }
    // Announces the panel's appear and disappear animations to its views.
    PanelAppearance& panelAppearance() { return m_appearance; }
    bool isPanelVisible() const;
    bool userClosedPanelWhileSignedOut() const { return m_userClosedPanelWhileSignedOut; }
    QScreen* statusItemScreen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool showRuleAllows() const;
    void followCompanionRequests(PanelChannel& requests);
    void makePanel();
    void positionPanel(QScreen* screen, bool animated);
    void installClickOutsideMonitor();
    void removeClickOutsideMonitor();
    void restoreVoiceStatusPill();
    void handleResize();
    int targetPanelHeight() const;
    std::optional<QRectF> statusButtonFrame() const;

    CompanionManager& m_companionManager;
    AuthManager& m_authManager;
    Clock& m_clock;
    Settings& m_settings;
    PanelGlass m_glass;
    Desktop m_desktop;
    std::unique_ptr<StatusItem> m_statusItem;
    QPointer<KeyablePanel> m_panel;
    QPointer<CompanionPanelView> m_panelView;
    TimerHandle m_pendingHideWorkItem;
    TimerHandle m_pendingShow;
    TimerHandle m_pendingPlacement;
    TimerHandle m_pendingResize;
    std::vector<TimerHandle> m_clickOutsideChecks;
    QPointer<QScreen> m_currentPanelScreen;
    std::unique_ptr<SpotifyNowPlayingManager> m_spotifyNowPlaying;
    std::unique_ptr<CompanionPanelBridge> m_companionState;
    std::unique_ptr<CompanionMeetingControls> m_meetingControls;
    std::unique_ptr<CompanionHomeBridge> m_homeState;
    std::unique_ptr<SkillLibrary> m_skillLibrary;
    std::unique_ptr<YorbVoiceStatusPillController> m_voiceStatusPill;
    PanelAppearance m_appearance;
    QPointer<QPropertyAnimation> m_frameAnimation;
    bool m_userClosedPanelWhileSignedOut = false;
    bool m_showsInTaskbar = false;
};

} // namespace kolvi
