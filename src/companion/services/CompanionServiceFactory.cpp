/*
 * Builds the companion's collaborators out of the program's configuration and its shared log,
 * clock and libraries. Each method returns a freshly made object that the caller owns. Nothing
 * made is kept here, so a second call gives a second, separate object, and holding on to the first
 * is up to the caller.
 */
#include "companion/services/CompanionServiceFactory.h"

#include "companion/services/ServiceConnections.h"
#include "core/ProxyEndpoint.h"
#include "core/UserAPIKeys.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "overlay/panels/YorbTextInputPanelController.h"
#include "platform/AppConfig.h"
#include "platform/atspi/LibraryUiApplications.h"
#include "speech/output/ElevenLabsTTSClient.h"
#include "tools/YorbAgentToolExecutor.h"
#include "tools/desktop/screen/AccessibilityUiTools.h"
#include "tools/desktop/screen/DesktopScreenInputTools.h"
#include "tools/desktop/shell/net/BubblewrapNet.h"
#include "tools/services/ProxyCalendarCodeHostingTools.h"
#include "tools/services/ProxyWebMusicTools.h"
#include "tools/services/SpotifyPlayer.h"
#include "tools/services/YorbIntegrationsManager.h"
#include "ui/DesktopUrlOpener.h"
#include "ui/YorbActionToastPresenter.h"

namespace kolvi {

std::unique_ptr<ClaudeAPI> ProgramServiceFactory::makeClaudeAPI(const QString& model)
{
    // Only the model differs from call to call; the address and the environment come from the
    // program's configuration and shared objects.
    return std::make_unique<ClaudeAPI>(
        ClaudeAPI::configuredChatURL(), model,
        ClaudeAPIEnvironment::standard(UserAPIKeys::shared(), YorbDebugLog::shared(), Clock::system()));
}

std::unique_ptr<ElevenLabsTTSClient> ProgramServiceFactory::makeSpeechClient()
{
    // A missing route address becomes an empty string instead of stopping here, so the caller gets
    // a client object either way and never a null pointer.
    const QString url = ProxyEndpoint::configured().routeAddress(ProxyEndpoint::speechRoute).value_or(QString());
    return std::make_unique<ElevenLabsTTSClient>(url, ElevenLabsTTSClient::keychainKeySource(), YorbDebugLog::shared(),
                                                 Clock::system(), MediaLibrary::shared());
}

std::unique_ptr<CompanionIntegrations> ProgramServiceFactory::makeIntegrations(AuthManager& authManager)
{
    // The manager is handed over to the returned object, its only owner. A pointer got through
    // manager() is therefore valid only as long as that object lives.
    return std::make_unique<ServiceConnections>(
        std::make_unique<YorbIntegrationsManager>(AppConfig::value(AppConfig::ProxyBaseURL, QString()), authManager,
                                                  DesktopUrlOpener::shared(), Clock::system(), YorbDebugLog::shared()));
}

std::unique_ptr<AgentToolExecuting> ProgramServiceFactory::makeToolExecutor(Clock& clock)
{
    YorbAgentToolExecutor::Services services;
    // Kept in a local first because two services need this same instance: the executor's own
    // screen input and the accessibility tools' fallback.
    auto screenInput = std::make_shared<DesktopScreenInputTools>(clock);
    services.screenInput = screenInput;
    // An element that will not press or take text itself gets the desktop's own click and paste.
    services.accessibility = std::make_shared<AccessibilityUiTools>(
        std::make_shared<LibraryUiApplications>(AccessibilityLibrary::shared()), screenInput, clock);
    // Bound as a reference, so the music tools and the calendar tools are given the one shared
    // presenter.
    YorbActionToastPresenter& toasts = YorbActionToastPresenter::shared();
    services.webMusic = std::make_shared<ProxyWebMusicTools>(
        ProxyEndpoint::configured(), MprisPlayer(SpotifyPlayer::settings(), clock), toasts, clock);
    services.calendarCodeHosting =
        std::make_shared<ProxyCalendarCodeHostingTools>(ProxyEndpoint::configured(), toasts, clock);
    ShellSettings shell;
    // Only the network part is set; the other shell settings keep their defaults.
    shell.net = std::make_shared<BubblewrapNet>(YorbDebugLog::shared(), clock);
    // Both structs are moved from here, so every service and setting has to be filled in before
    // this line.
    return std::make_unique<YorbAgentToolExecutor>(std::move(services), clock, YorbDebugLog::shared(),
                                                   std::move(shell));
}

std::unique_ptr<TypedRequestPanel>
ProgramServiceFactory::makeTypedRequestPanel(TypedRequestPanel::SubmitHandler onSubmit,
                                             TypedRequestPanel::OpenRule canOpen)
{
    return std::make_unique<YorbTextInputPanelController>(std::move(onSubmit), std::move(canOpen));
}

} // namespace kolvi
