#pragma once

#include "panel/PanelPageId.h"

#include <QString>

#include <functional>

namespace kolvi {

class AgentTaskStore;
class AuthManager;
class Clock;
class CompanionIntegrations;
class PanelAppearance;
class PanelCompanionState;
class PanelHomeState;
class PanelMeetingControls;
class PanelPointerTracker;
class Settings;
class SetupPermissionActions;
class SkillLibrary;
class SpotifyNowPlayingManager;
class UserAPIKeys;
class YorbCapabilitiesShowcaseState;
class YorbAgentManager;
class YorbMeetingStore;
class YorbMemory;
class YorbSkillStore;

// What a panel page may use: the stores and managers it reads and changes, and the panel's own
// calls. The program shell fills in the parts and the calls to the panel window; the router fills in
// the calls for the pages it builds.
struct PanelContext {
    AuthManager& authManager;
    Settings& settings;
    YorbAgentManager& agentManager;
    CompanionIntegrations& integrations;
    SpotifyNowPlayingManager& nowPlaying;
    PanelCompanionState& companion;
    PanelMeetingControls& meetingControls;
    YorbMeetingStore& meetingStore;
    AgentTaskStore& agentTasks;
    PanelHomeState& home;
    YorbMemory& memory;
    // Where the user's own service keys are kept.
    UserAPIKeys& userAPIKeys;
    // What the capabilities introduction presents now.
    YorbCapabilitiesShowcaseState& showcase;
    Clock& clock;
    YorbSkillStore& skillStore;
    SkillLibrary& skillLibrary;
    // When the panel window comes on screen and when it goes.
    PanelAppearance& appearance;
    // What the setup page's permission buttons do.
    SetupPermissionActions& permissionActions;

    // Switches the panel to another page.
    std::function<void(PanelPageId)> showPage = [](PanelPageId) {};
    // The page's height changed: the panel fits itself to it again.
    std::function<void()> postPanelResize = [] {};
    // Hides the panel window.
    std::function<void()> dismissPanel = [] {};
    // Lists the program in the taskbar (the panel window with an entry of its own) or keeps it in
    // the tray only, at once.
    std::function<void(bool)> setShowsInTaskbar = [](bool) {};
    // Opens a new mail to the support address in the user's mail program.
    std::function<void(const QString& subject)> openFeedbackMail = [](const QString&) {};
    // Where the pointer is over the panel, for the home page's mascot; none outside the panel root.
    PanelPointerTracker* pointer = nullptr;
    // Brings the Skills Library window to the front.
    std::function<void()> openSkillsLibrary = [] {};
};

} // namespace kolvi
