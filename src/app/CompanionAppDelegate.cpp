#include "app/CompanionAppDelegate.h"

#include "app/AccessibilityBridgeStart.h"
#include "app/CompanionComposition.h"
#include "app/InstantToolTipStyle.h"
#include "app/MenuBarPanelManager.h"
#include "app/SoftwareUpdater.h"
#include "app/StatusItem.h"
#include "companion/CompanionManager.h"
#include "core/AnalyticsEvents.h"
#include "core/AuthManager.h"
#include "core/Settings.h"
#include "core/YorbDebugLog.h"
#include "glass/GlassBackdrop.h"
#include "glass/KolviWallpaperTint.h"
#include "glass/YorbPanelChrome.h"
#include "overlay/panels/YorbRegionFocusController.h"
#include "platform/AppConfig.h"
#include "platform/Console.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QSystemTrayIcon>

namespace kolvi {

namespace {

void detach(QCoro::Task<>)
{
}

QString versionString()
{
    return AppConfig::value(AppConfig::Version, QStringLiteral("unknown"));
}

} // namespace

CompanionAppDelegate::CompanionAppDelegate(AuthManager& authManager, CompanionAppEnvironment environment,
                                           QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_environment(std::move(environment))
    , m_statusItem(std::make_unique<StatusItem>())
{
}

CompanionAppDelegate::~CompanionAppDelegate()
{
    AccessibilityBridgeStart::letStart();
    disconnect(m_authStateCancellable);
    // The panel and the controllers refer to the companion manager: they go first.
    m_regionFocusController.reset();
    m_menuBarPanelManager.reset();
}

CompanionManager& CompanionAppDelegate::companionManager()
{
    if (!m_companionManager) {
        CompanionManager::Dependencies dependencies = std::move(m_environment.companion);
        if (!dependencies.clock)
            dependencies.clock = m_environment.clock;
        if (!dependencies.panel)
            dependencies.panel = &m_panelChannel;
        if (!dependencies.settings)
            dependencies.settings = &Settings::shared();
        m_settings = dependencies.settings;
        m_companionManager = CompanionComposition::build(m_authManager, std::move(dependencies), analyticsClient());
    }
    return *m_companionManager;
}

AnalyticsClient& CompanionAppDelegate::analyticsClient() const
{
    return m_environment.analytics ? *m_environment.analytics : AnalyticsClient::shared();
}

void CompanionAppDelegate::launchOnceTrayIsKnown()
{
    // Qt can make the tray icon only once the desktop has said whether it has a tray. An answer that
    // came while the launch sequence ran would wait behind all of it, so the launch waits for the
    // answer instead, without blocking: it is a moment on a desktop whose tray is up. The start
    // lines come first all the same, before anything else the program prints.
    printStartLines();
    if (m_statusItem->tray() != StatusItem::Tray::awaited) {
        launchAfterStartLines();
        return;
    }
    connect(m_statusItem.get(), &StatusItem::trayChanged, this, &CompanionAppDelegate::finishWaitingForTray);
    // Qt's accessibility bridge, whose start waits on the bus, waits for the tray too.
    AccessibilityBridgeStart::holdBack();
    m_trayAnswerWait = m_environment.clock->schedule(trayAnswerWait, this, [this] { finishWaitingForTray(); });
}

void CompanionAppDelegate::finishWaitingForTray()
{
    m_trayAnswerWait.cancel();
    disconnect(m_statusItem.get(), &StatusItem::trayChanged, this, &CompanionAppDelegate::finishWaitingForTray);
    launchAfterStartLines();
    AccessibilityBridgeStart::letStart();
}

void CompanionAppDelegate::applicationDidFinishLaunching()
{
    printStartLines();
    launchAfterStartLines();
}

void CompanionAppDelegate::printStartLines()
{
    Console::print(QStringLiteral("🎯 Kolvi: Starting..."));
    Console::print(QStringLiteral("🎯 Kolvi: Version ") + versionString());
    if (const std::optional<QString> missing = AppConfig::essentialValuesMissing())
        Console::print(QStringLiteral("⚠️ Kolvi: ") + *missing);
}

void CompanionAppDelegate::launchAfterStartLines()
{
    // Given after the tray icon: the vector icon engine it loads would hold that back.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kolvi.svg")));
    // Tool tips of the program's views show without the usual delay.
    QApplication::setStyle(new InstantToolTipStyle);
    // The tray item comes first: the user waits for it, and the rest needs only the event loop's
    // first turn to be built by then.
    std::unique_ptr<StatusItem> statusItem = std::move(m_statusItem);
    sayWhenTrayIsMissing(*statusItem);

    AnalyticsClient& analytics = analyticsClient();
    const auto analyticsKey = AppConfig::value(AppConfig::AnalyticsKey);
    const auto analyticsHost = AppConfig::value(AppConfig::AnalyticsHost);
    if (analyticsKey && analyticsHost)
        analytics.setup(*analyticsKey, *analyticsHost);
    trackAppOpened(analytics);

    CompanionManager& companion = companionManager();
    const PanelGlass glass{YorbPanelChrome::shared(), KolviWallpaperTint::shared(), GlassBackdrop::shared(),
                           YorbDebugLog::shared()};
    m_menuBarPanelManager =
        std::make_unique<MenuBarPanelManager>(std::move(statusItem), companion, m_panelChannel, m_authManager,
                                              *m_environment.clock, *m_settings, glass, MenuBarPanelManager::Desktop{});

    // Without the taskbar setting the program lives in the tray only.
    m_menuBarPanelManager->setShowsInTaskbar(companion.isDockIconEnabled());

    observeAuthState();
    m_menuBarPanelManager->showPanelAfterDelay();
    registerLoginItem();
    startUpdater();
    startRegionFocus();
    releaseMemoryAfterTurns();
}

void CompanionAppDelegate::sayWhenTrayIsMissing(const StatusItem& statusItem)
{
    // The panel shows at every launch; without a tray it is the only way to Kolvi, so say how to
    // get it back once it is closed.
    auto say = [](StatusItem::Tray tray) {
        if (tray == StatusItem::Tray::missing)
            Console::print(
                QStringLiteral("⚠️ Kolvi: No system tray on this desktop, so Kolvi has no tray icon. "
                               "Its panel opens now; run kolvi again to bring the panel back after closing it."));
    };
    connect(&statusItem, &StatusItem::trayChanged, this, say);
    say(statusItem.tray());
}

void CompanionAppDelegate::startRegionFocus()
{
    CompanionManager& companion = companionManager();
    YorbRegionFocusController::Environment environment;
    environment.makeKeySource = std::move(m_environment.regionFocusKeySource);
    m_regionFocusController = std::make_unique<YorbRegionFocusController>(companion.overlayState(),
                                                                          *m_environment.clock, std::move(environment));
    // The gesture watches the keyboard only while the companion runs, that is while someone is
    // signed in.
    auto follow = [this, &companion] {
        if (!m_regionFocusController) // the shell is going
            return;
        if (companion.isRunning())
            m_regionFocusController->start();
        else
            m_regionFocusController->stop();
    };
    connect(&companion, &CompanionManager::isRunningChanged, this, follow);
    follow();
}

void CompanionAppDelegate::releaseMemoryAfterTurns()
{
    // By the time the companion is idle again, the turn's screen images have been freed.
    connect(&companionManager(), &CompanionManager::voiceStateChanged, this, [this](CompanionVoiceState state) {
        if (state == CompanionVoiceState::idle)
            m_freedMemoryRelease.release();
    });
}

void CompanionAppDelegate::applicationWillTerminate()
{
    companionManager().stop();
    Console::print(QStringLiteral("🎯 Kolvi: Companion stopped"));
}

bool CompanionAppDelegate::applicationShouldHandleReopen()
{
    if (!m_menuBarPanelManager)
        return true;
    m_menuBarPanelManager->showPanel(m_menuBarPanelManager->statusItemScreen());
    return true;
}

void CompanionAppDelegate::observeAuthState()
{
    // Every value arrives on a later turn of the event loop, the current one first.
    auto deliver = [this] {
        QMetaObject::invokeMethod(
            this, [this, user = m_authManager.currentUser()] { handleAuthStateChange(user); }, Qt::QueuedConnection);
    };
    m_authStateCancellable = connect(&m_authManager, &AuthManager::currentUserChanged, this, deliver);
    deliver();
}

void CompanionAppDelegate::handleAuthStateChange(const std::optional<AuthUser>& user)
{
    if (!user) {
        if (m_companionManagerIsStarted) {
            m_companionManagerIsStarted = false;
            companionManager().stop();
        }
        return;
    }
    if (m_companionManagerIsStarted)
        return;
    m_companionManagerIsStarted = true;
    companionManager().start();
    detach(showSetupUnlessReady());
}

QCoro::Task<> CompanionAppDelegate::showSetupUnlessReady()
{
    const QPointer<CompanionAppDelegate> self(this);
    // The companion's first permission read decides.
    co_await companionManager().refreshPermissions();
    if (!self)
        co_return;
    if (m_settings->value(Settings::hasCompletedOnboarding) && companionManager().allPermissionsGranted())
        co_return;
    if (m_menuBarPanelManager)
        m_menuBarPanelManager->showPanelAfterDelay();
}

void CompanionAppDelegate::registerLoginItem()
{
    const LoginItem item = m_environment.loginItem.value_or(LoginItem::mainApp());
    // An entry the user switched off stays off.
    if (item.status() != LoginItem::Status::notRegistered)
        return;
    QString error;
    if (item.registerItem(&error))
        Console::print(QStringLiteral("🎯 Kolvi: Registered as login item"));
    else
        Console::print(QStringLiteral("⚠️ Kolvi: Failed to register as login item: ") + error);
}

void CompanionAppDelegate::startUpdater()
{
    m_updaterController = std::make_unique<SoftwareUpdater>(
        AppConfig::value(AppConfig::UpdateFeedURL), QVersionNumber::fromString(versionString()), *m_environment.clock);
    connect(m_updaterController.get(), &SoftwareUpdater::updateAvailable, this,
            [this](const QString& version, const QUrl& page) {
                QSystemTrayIcon* tray = m_menuBarPanelManager ? m_menuBarPanelManager->statusItem() : nullptr;
                if (!tray)
                    return;
                tray->showMessage(QStringLiteral("Kolvi"), QStringLiteral("Kolvi %1 is available.").arg(version));
                if (page.isValid())
                    connect(
                        tray, &QSystemTrayIcon::messageClicked, this, [page] { QDesktopServices::openUrl(page); },
                        Qt::SingleShotConnection);
            });
    QString error;
    if (!m_updaterController->start(&error))
        Console::print(QStringLiteral("⚠️ Kolvi: Software updater failed to start: ") + error);
}

} // namespace kolvi
