/*
 * Drives the panel under the tray icon. Tray clicks, companion requests and the delayed show lead
 * to showPanel or hidePanel, which keep the window, the click monitors and the voice status pill
 * in step. The window is built on the first show and then kept until the destructor.
 * m_currentPanelScreen is cleared as soon as a hide begins, while the window itself stays for the
 * length of the disappear animation. Changes in the content's size come back through eventFilter
 * or the pages' callback to handleResize, which fits the window again with an animation.
 */
#include "app/MenuBarPanelManager.h"

#include "app/CompanionHomeBridge.h"
#include "app/CompanionMeetingControls.h"
#include "app/CompanionPanelBridge.h"
#include "app/KeyablePanel.h"
#include "app/PanelChannel.h"
#include "companion/CompanionManager.h"
#include "core/AuthManager.h"
#include "core/UserAPIKeys.h"
#include "core/YorbDebugLog.h"
#include "glass/YorbPanelChrome.h"
#include "knowledge/YorbMemory.h"
#include "knowledge/YorbSessionState.h"
#include "knowledge/YorbSkillStore.h"
#include "meetings/YorbMeetingStore.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseController.h"
#include "overlay/panels/YorbVoiceStatusPillController.h"
#include "panel/CompanionPanelView.h"
#include "panel/FeedbackMail.h"
#include "panel/library/YorbSkillsLibraryWindowController.h"
#include "panel/pages/setup/SetupPermissionActions.h"
#include "panel/pages/skills/CatalogSkillLibrary.h"
#include "platform/AppConfig.h"
#include "platform/x11/X11InputFocus.h"
#include "platform/x11/XInputClickMonitor.h"
#include "tools/services/SpotifyNowPlayingManager.h"
#include "ui/DesktopUrlOpener.h"
#include "ui/ScreenLocator.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace kolvi {

namespace {

MenuBarPanelManager::Desktop withDesktopDefaults(MenuBarPanelManager::Desktop desktop)
{
    if (!desktop.leftPresses)
        desktop.leftPresses = std::make_unique<XInputClickMonitor>();
    if (!desktop.rightPresses)
        desktop.rightPresses = std::make_unique<XInputClickMonitor>();
    // The focus reader is held by a shared pointer because std::function needs a callable that can
    // be copied; it lives as long as the function does.
    if (!desktop.programHasKeyboard)
        desktop.programHasKeyboard = [focus = std::make_shared<X11InputFocus>()] {
            return focus->programHasKeyboard();
        };
    return desktop;
}

} // namespace

MenuBarPanelManager::MenuBarPanelManager(std::unique_ptr<StatusItem> statusItem, CompanionManager& companionManager,
                                         PanelChannel& companionRequests, AuthManager& authManager, Clock& clock,
                                         Settings& settings, const PanelGlass& glass, Desktop desktop, QObject* parent)
    : QObject(parent)
    , m_companionManager(companionManager)
    , m_authManager(authManager)
    , m_clock(clock)
    , m_settings(settings)
    , m_glass(glass)
    , m_desktop(withDesktopDefaults(std::move(desktop)))
    , m_statusItem(std::move(statusItem))
    , m_spotifyNowPlaying(std::make_unique<SpotifyNowPlayingManager>(clock))
    , m_companionState(std::make_unique<CompanionPanelBridge>(companionManager))
    , m_meetingControls(std::make_unique<CompanionMeetingControls>(companionManager.meetingFlow()))
    , m_homeState(std::make_unique<CompanionHomeBridge>(companionManager, YorbSessionState::shared(),
                                                        [] { QCoreApplication::quit(); }))
    , m_skillLibrary(std::make_unique<CatalogSkillLibrary>(
          AppConfig::value(AppConfig::ProxyBaseURL).value_or(QString()), authManager, YorbSkillStore::shared(), clock))
{
    connect(m_statusItem.get(), &StatusItem::clicked, this, &MenuBarPanelManager::statusItemClicked);
    // Unlike a click, the menu's open request never hides: on a panel already visible on that
    // screen, showPanel returns early.
    connect(m_statusItem.get(), &StatusItem::openRequested, this, [this] { showPanel(statusItemScreen()); });
    // The same quit as the panel's.
    connect(m_statusItem.get(), &StatusItem::quitRequested, this, [this] { m_homeState->quitApplication(); });

    // Made before the companion's requests are followed, since showPanel and hidePanel use the
    // pill without a null check.
    m_voiceStatusPill = std::make_unique<YorbVoiceStatusPillController>(companionManager.overlayState(),
                                                                        companionManager.yorbAgentManager(), m_clock);

    followCompanionRequests(companionRequests);
}

void MenuBarPanelManager::followCompanionRequests(PanelChannel& requests)
{
    connect(&requests, &PanelChannel::dismissRequested, this, &MenuBarPanelManager::hidePanel);
    // A request from the companion obeys the show rule, while the tray icon and its menu call
    // showPanel directly and so open the panel even after a signed-out user closed it.
    connect(&requests, &PanelChannel::showRequested, this, [this] {
        if (showRuleAllows())
            showPanel();
    });
    // A panel never made has no page to turn to; the next one opens on its first page anyway.
    connect(&requests, &PanelChannel::capabilitiesRequested, this, [this] {
        if (m_panelView)
            m_panelView->setPanelPage(PanelPageId::capabilities);
    });
}

MenuBarPanelManager::~MenuBarPanelManager()
{
    // Stopped first, because the monitors' callbacks call into this object.
    removeClickOutsideMonitor();
    // The panel's layout and children are destroyed once it is only a QWidget: their events must
    // not reach eventFilter, whose look at m_panel would take the dying widget for a KeyablePanel.
    if (m_panel)
        m_panel->removeEventFilter(this);
    // Deleted here rather than left to the members' destruction: the panel has no parent, and its
    // pages were given references to members such as m_homeState and m_skillLibrary, which still
    // exist at this point.
    delete m_panel;
}

bool MenuBarPanelManager::showRuleAllows() const
{
    return m_authManager.isSignedIn() || !m_userClosedPanelWhileSignedOut;
}

bool MenuBarPanelManager::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void MenuBarPanelManager::showPanelAfterDelay()
{
    // The rule is asked when the time is up, not now, so a sign-in or a signed-out close during
    // the 300 ms still counts.
    m_pendingShow = m_clock.schedule(showDelay, this, [this] {
        if (showRuleAllows())
            showPanel();
    });
}

std::optional<QRectF> MenuBarPanelManager::statusButtonFrame() const
{
    // No value when the icon is absent, hidden or has no usable geometry. The screen is then
    // chosen by the mouse, and the placement is computed without a button to sit under.
    const QSystemTrayIcon* icon = m_statusItem->icon();
    if (!icon || !icon->isVisible())
        return std::nullopt;
    const QRect geometry = icon->geometry();
    if (!geometry.isValid() || geometry.isEmpty())
        return std::nullopt;
    return QRectF(geometry);
}

QScreen* MenuBarPanelManager::statusItemScreen() const
{
    const auto frame = statusButtonFrame();
    return frame ? QGuiApplication::screenAt(frame->center().toPoint()) : nullptr;
}

void MenuBarPanelManager::showPanel(QScreen* screen)
{
    QScreen* target = screen ? screen : statusItemScreen();
    if (!target)
        target = ScreenLocator::screenUnderMouse();
    // Asked to show after losing the keyboard (a confirmation that needs an answer, say): the
    // loss, checked a moment later, must not take the panel away again.
    m_clickOutsideChecks.clear();
    // A hide in progress doesn't end up here, although the window is still visible: hidePanel has
    // cleared m_currentPanelScreen, so it differs from the target and the pending hide is
    // cancelled below.
    if (isPanelVisible() && m_currentPanelScreen == target)
        return;
    m_pendingHideWorkItem.cancel();
    if (!m_panel)
        makePanel();
    m_currentPanelScreen = target;
    // Placed before it is shown, so that the window doesn't appear at its former place first.
    positionPanel(target, false);
    m_panel->setWindowOpacity(1.0);
    m_panel->makeKeyAndOrderFront();

    // Stays suppressed until restoreVoiceStatusPill, which runs only once the panel is hidden;
    // this keeps the two from being on screen together.
    m_voiceStatusPill->isSuppressed = true;
    m_voiceStatusPill->orderOut();

    // Once the content has laid itself out: fit again, then play the appear animation.
    m_pendingPlacement = m_clock.schedule(std::chrono::milliseconds(0), this, [this] {
        positionPanel(m_currentPanelScreen, false);
        m_appearance.announceAnimateIn();
    });

    installClickOutsideMonitor();
}

void MenuBarPanelManager::setShowsInTaskbar(bool inTaskbar)
{
    // Remembered even without a panel, since makePanel reads it when the window is first built.
    m_showsInTaskbar = inTaskbar;
    if (m_panel)
        m_panel->setInTaskbar(inTaskbar);
}

void MenuBarPanelManager::makePanel()
{
    m_panel = new KeyablePanel(m_showsInTaskbar);
    const PanelContext context{
        .authManager = m_authManager,
        .settings = m_settings,
        .agentManager = m_companionManager.yorbAgentManager(),
        .integrations = m_companionManager.yorbIntegrationsManager(),
        .nowPlaying = *m_spotifyNowPlaying,
        .companion = *m_companionState,
        .meetingControls = *m_meetingControls,
        .meetingStore = YorbMeetingStore::shared(),
        .agentTasks = m_companionManager.agentTaskStore(),
        .home = *m_homeState,
        .memory = YorbMemory::shared(),
        .userAPIKeys = UserAPIKeys::shared(),
        .showcase = YorbCapabilitiesShowcaseController::shared().state(),
        .clock = m_clock,
        .skillStore = YorbSkillStore::shared(),
        .skillLibrary = *m_skillLibrary,
        .appearance = m_appearance,
        .permissionActions = SetupPermissionActions::shared(),
        .postPanelResize = [this] { handleResize(); },
        .dismissPanel = [this] { hidePanel(); },
        .setShowsInTaskbar = [this](bool inTaskbar) { setShowsInTaskbar(inTaskbar); },
        .openFeedbackMail =
            [](const QString& subject) { FeedbackMail::openFeedbackMail(subject, DesktopUrlOpener::shared()); },
        .openSkillsLibrary = [this] { YorbSkillsLibraryWindowController::shared().show(m_authManager); },
    };
    m_panelView = new CompanionPanelView(context, m_glass, m_panel);
    m_panelView->setFixedWidth(int(panelWidth));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without this the layout would give the window a minimum size from its content, and the
    // geometry set by positionPanel and its animation could not go below it while shrinking.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_panelView, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_panel->setGeometry(0, 0, int(panelWidth), int(panelHeight));
    m_panel->installEventFilter(this);
}

bool MenuBarPanelManager::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever changes the content's size (an error line coming or going, a page) reaches the
    // panel as a layout request: re-fit when the content no longer matches the panel's height.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest && m_panelView
        && m_panelView->sizeHint().height() != targetPanelHeight())
        handleResize();
    return QObject::eventFilter(watched, event);
}

// The height the panel is heading for. During an animation from 300 to 420 the window may stand at
// 350, but content of 420 is compared with 420, so layout requests caused by the animation itself
// don't start it again. Needs an existing panel.
int MenuBarPanelManager::targetPanelHeight() const
{
    if (m_frameAnimation && m_frameAnimation->state() == QAbstractAnimation::Running)
        return m_frameAnimation->endValue().toRect().height();
    return m_panel->height();
}

void MenuBarPanelManager::positionPanel(QScreen* screen, bool animated)
{
    if (!m_panel)
        return;
    // The same order of choice as in showPanel. It is needed again because the remembered screen
    // may have been unplugged since, which turns its guarded pointer null.
    QScreen* target = screen ? screen : statusItemScreen();
    if (!target)
        target = ScreenLocator::screenUnderMouse();
    if (!target)
        return;

    QSizeF size(panelWidth, panelHeight);
    if (m_panelView) {
        m_panelView->adjustSize();
        // The view is framed to the panel's width; its height follows what it shows.
        const QSize fitting(m_panelView->width(), m_panelView->sizeHint().height());
        // The constants step in only when the view reports no usable size: a view 664 wide that
        // wants 420 gives 664 by 420, one that wants 0 gives 664 by 300.
        size = QSizeF(fitting.width() > 0 ? fitting.width() : panelWidth,
                      fitting.height() > 0 ? fitting.height() : panelHeight);
    }
    const auto buttonFrame = statusButtonFrame();
    const QRectF visible(target->availableGeometry());
    const PanelPlacement placement = PanelPlacement::compute(QRectF(target->geometry()), visible, buttonFrame, size);
    m_glass.chrome.setCaretOffsetX(placement.caretOffsetX);
    YorbDebugLog::shared().log(YorbDebugLog::Category::info, placement.logLine(visible, buttonFrame));

    const QRect frame = placement.frame.toRect();
    // A running animation would go on writing its own geometry over the one set below. Stopping it
    // also has it deleted, and the guarded pointer then turns null by itself.
    if (m_frameAnimation)
        m_frameAnimation->stop();
    if (!animated) {
        m_panel->setGeometry(frame);
        m_panel->update();
        return;
    }
    auto* animation = new QPropertyAnimation(m_panel, "geometry", m_panel);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // One segment from (0, 0) to (1, 1) that rises steeply and settles slowly, so most of the
    // change in size happens early in the 340 ms.
    curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.3, 1.0), QPointF(1, 1));
    animation->setEasingCurve(curve);
    animation->setDuration(resizeDurationMs);
    // Taken after the stop, so a resize that interrupts another goes on from the size reached so
    // far instead of jumping.
    animation->setStartValue(m_panel->geometry());
    animation->setEndValue(frame);
    m_frameAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MenuBarPanelManager::handleResize()
{
    if (!isPanelVisible())
        return;
    // Deferred because eventFilter sees the layout request before the panel has handled it.
    // Visibility is asked again, as the panel may be hidden by the time this runs.
    m_pendingResize = m_clock.schedule(std::chrono::milliseconds(0), this, [this] {
        if (isPanelVisible())
            positionPanel(m_currentPanelScreen, true);
    });
}

void MenuBarPanelManager::handleClickOutside(const QPoint& globalPos)
{
    // A press on a menu of the panel's own (a field's) lands outside its frame but goes to the panel.
    if (!m_panel || m_panel->frameGeometry().contains(globalPos) || QApplication::activePopupWidget())
        return;
    // Where the press landed is judged at once, but whether to close is judged 300 ms later, when
    // the keyboard has had time to move. While a permission is still missing, a press that hands
    // the keyboard to another program therefore leaves the panel open.
    m_clickOutsideChecks.push_back(m_clock.schedule(clickOutsideDelay, this, [this] {
        // All checks wait equally long and so come due in the order they were added: the first
        // handle is the one of the check now running.
        m_clickOutsideChecks.erase(m_clickOutsideChecks.begin());
        if (isPanelVisible() && (m_companionManager.allPermissionsGranted() || m_desktop.programHasKeyboard())) {
            YorbDebugLog::shared().log(YorbDebugLog::Category::info,
                                       QStringLiteral("panel hidden: the user clicked outside it"));
            hidePanel();
        }
    }));
}

void MenuBarPanelManager::installClickOutsideMonitor()
{
    // showPanel gets here again when a visible panel moves to another screen, so the monitors are
    // stopped before they are started anew.
    removeClickOutsideMonitor();
    // The presses themselves, not the keyboard leaving the panel: a tray host or a window manager
    // may hand the keyboard back to the window the user came from a moment after the click on the
    // icon, the pointer still on it; and without a window manager a click elsewhere moves no
    // keyboard at all.
    const auto pressed = [this] { handleClickOutside(QCursor::pos()); };
    m_desktop.leftPresses->start(GlobalClickMonitor::Event::leftButtonDown, pressed);
    m_desktop.rightPresses->start(GlobalClickMonitor::Event::rightButtonDown, pressed);
}

void MenuBarPanelManager::removeClickOutsideMonitor()
{
    m_desktop.leftPresses->stop();
    m_desktop.rightPresses->stop();
}

// Ends the watch for clicks at once but leaves the window up for the disappear animation. While
// signed out, any hide, including one the companion asked for, is remembered and makes
// showRuleAllows refuse until the user signs in.
void MenuBarPanelManager::hidePanel()
{
    removeClickOutsideMonitor();
    m_currentPanelScreen = nullptr;
    if (!m_authManager.isSignedIn())
        m_userClosedPanelWhileSignedOut = true;
    if (isPanelVisible()) {
        m_appearance.announceAnimateOut();
        // The pill comes back in the same step that hides the window, not earlier. A showPanel
        // within these 280 ms cancels both.
        m_pendingHideWorkItem = m_clock.schedule(hideDelay, this, [this] {
            if (m_panel)
                m_panel->hide();
            restoreVoiceStatusPill();
        });
        return;
    }
    if (m_panel)
        m_panel->hide();
    restoreVoiceStatusPill();
}

void MenuBarPanelManager::restoreVoiceStatusPill()
{
    m_voiceStatusPill->isSuppressed = false;
    m_voiceStatusPill->repositionPanel();
    m_voiceStatusPill->orderFront();
}

void MenuBarPanelManager::statusItemClicked()
{
    if (isPanelVisible()) {
        hidePanel();
        return;
    }
    showPanel(statusItemScreen());
}

} // namespace kolvi
