#pragma once

#include "app/core/UserAPIKeys.h"
#include "overlay/YorbCapabilitiesShowcaseController.h"
#include "panel/PanelPageId.h"
#include "platform/Clock.h"

#include <functional>

namespace kolvi {

class AuthManager;
class CompanionIntegrations;
class PanelCompanionState;
class PanelMeetingControls;
class Settings;
class SpotifyNowPlayingManager;
class YorbAgentManager;
class YorbMeetingStore;

// What a panel page may use: the stores and managers it reads and changes, and the panel's own
// calls. The program shell fills in the parts; the router fills in the calls for the pages it builds.
struct PanelContext {
    AuthManager& authManager;
    Settings& settings;
    YorbAgentManager& agentManager;
    CompanionIntegrations& integrations;
    SpotifyNowPlayingManager& nowPlaying;
    PanelCompanionState& companion;
    PanelMeetingControls& meetingControls;
    YorbMeetingStore& meetingStore;
    // Where the user's own service keys are kept.
    UserAPIKeys& userAPIKeys = UserAPIKeys::shared();
    // What the capabilities introduction presents now.
    YorbCapabilitiesShowcaseState& showcase = YorbCapabilitiesShowcaseController::shared().state();
    Clock& clock = Clock::system();

    // Switches the panel to another page.
    std::function<void(PanelPageId)> showPage = [](PanelPageId) {};
    // The page's height changed: the panel fits itself to it again.
    std::function<void()> postPanelResize = [] {};
    // Lists the program in the taskbar (the panel window with an entry of its own) or keeps it in
    // the tray only, at once.
    std::function<void(bool)> setShowsInTaskbar = [](bool) {};
    // Opens a new mail to the support address in the user's mail program.
    std::function<void(const QString& subject)> openFeedbackMail = [](const QString&) {};
};

} // namespace kolvi
