#pragma once

#include "panel/PanelPageId.h"

#include <functional>

namespace kolvi {

class AuthManager;
class CompanionIntegrations;
class PanelCompanionState;
class Settings;
class SpotifyNowPlayingManager;
class YorbAgentManager;

// What a panel page may use: the stores and managers it reads and changes, and the panel's own
// calls. The program shell fills in the parts; the router fills in the calls for the pages it builds.
struct PanelContext {
    AuthManager& authManager;
    Settings& settings;
    YorbAgentManager& agentManager;
    CompanionIntegrations& integrations;
    SpotifyNowPlayingManager& nowPlaying;
    PanelCompanionState& companion;

    // Switches the panel to another page.
    std::function<void(PanelPageId)> showPage = [](PanelPageId) {};
    // The page's height changed: the panel fits itself to it again.
    std::function<void()> postPanelResize = [] {};
};

} // namespace kolvi
