#pragma once

#include "app/LoginItem.h"
#include "app/PanelChannel.h"
#include "companion/CompanionManager.h"
#include "core/AuthTypes.h"
#include "overlay/panels/YorbRegionFocusController.h"
#include "platform/Clock.h"
#include "platform/FreedMemoryRelease.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace kolvi {

class AnalyticsClient;
class AuthManager;
class MenuBarPanelManager;
class Settings;
class SoftwareUpdater;
class StatusItem;

// What the delegate takes from the outside world; the program's own when left at the defaults.
struct CompanionAppEnvironment {
    Clock* clock = &Clock::system();
    AnalyticsClient* analytics = nullptr; // the shared client when null
    std::optional<LoginItem> loginItem; // the running program's autostart entry when absent
    CompanionManager::Dependencies companion; // the desktop's own where left empty
    YorbRegionFocusController::KeySourceFactory regionFocusKeySource; // the display's raw key events when empty
};

// Runs the launch sequence and, for the rest of the run, starts the companion when a user is signed
// in, stops it when nobody is and when the program quits, and shows the panel when the program is
// opened again while it runs. Owns the long-lived objects of the shell.
class CompanionAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit CompanionAppDelegate(AuthManager& authManager, CompanionAppEnvironment environment = {},
                                  QObject* parent = nullptr);
    ~CompanionAppDelegate() override;

    // Runs the launch sequence once the status item knows whether the desktop has a tray, or
    // trayAnswerWait later at the latest.
    void launchOnceTrayIsKnown();
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Shows the panel on the tray icon's screen; true always.
    bool applicationShouldHandleReopen();

    // Made on first use, then always the same.
    CompanionManager& companionManager();
    MenuBarPanelManager* menuBarPanelManager() const { return m_menuBarPanelManager.get(); }
    YorbRegionFocusController* regionFocusController() const { return m_regionFocusController.get(); }
    SoftwareUpdater* updaterController() const { return m_updaterController.get(); }
    bool companionManagerIsStarted() const { return m_companionManagerIsStarted; }

private:
    // Past this a tray that has not answered is busy: the launch goes on, and the icon follows the
    // answer whenever it comes.
    static constexpr std::chrono::milliseconds trayAnswerWait{250};

    AnalyticsClient& analyticsClient() const;
    void finishWaitingForTray();
    void printStartLines();
    void launchAfterStartLines();
    void observeAuthState();
    void handleAuthStateChange(const std::optional<AuthUser>& user);
    QCoro::Task<> showSetupUnlessReady();
    void registerLoginItem();
    void startUpdater();
    void sayWhenTrayIsMissing(const StatusItem& statusItem);
    void startRegionFocus();
    void releaseMemoryAfterTurns();

    AuthManager& m_authManager;
    CompanionAppEnvironment m_environment;
    // Outlives the companion, which asks the panel through it.
    PanelChannel m_panelChannel;
    std::unique_ptr<CompanionManager> m_companionManager;
    // Made with the delegate, so that the desktop is asked for its tray at once; the launch hands it
    // to the panel manager.
    std::unique_ptr<StatusItem> m_statusItem;
    TimerHandle m_trayAnswerWait;
    // The companion's settings, which the panel reads and changes too; set with the companion.
    Settings* m_settings = nullptr;
    std::unique_ptr<MenuBarPanelManager> m_menuBarPanelManager;
    std::unique_ptr<SoftwareUpdater> m_updaterController;
    std::unique_ptr<YorbRegionFocusController> m_regionFocusController;
    FreedMemoryRelease m_freedMemoryRelease;
    bool m_companionManagerIsStarted = false;
    QMetaObject::Connection m_authStateCancellable;
};

} // namespace kolvi
