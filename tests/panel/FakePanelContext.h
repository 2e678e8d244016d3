#pragma once

#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "app/core/AuthManager.h"
#include "app/core/Settings.h"
#include "companion/CompanionIntegrations.h"
#include "llm/ClaudeAPI.h"
#include "panel/PanelContext.h"
#include "support/FakeClock.h"
#include "tools/SpotifyNowPlayingManager.h"

#include <QList>

namespace kolvi::test {

// No service can be connected.
class NoIntegrations : public CompanionIntegrations {
public:
    QCoro::Task<> refresh() override { co_return; }
};

// What a panel page may use, on fakes: nobody signed in, an agent whose model answers nothing, no
// connected services, settings in a folder of the test's own. Records the panel calls of its pages.
class FakePanelContext {
public:
    PanelContext context()
    {
        return {
            .authManager = auth,
            .settings = settings,
            .agentManager = agent,
            .integrations = integrations,
            .nowPlaying = nowPlaying,
            .showPage = [this](PanelPageId page) { shownPages.append(page); },
            .postPanelResize = [this] { ++resizes; },
        };
    }

    ShellTestEnvironment environment;
    FakeClock clock;
    FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt};
    ClaudeAPI claude{QString(),
                     QStringLiteral("claude-opus-5"),
                     {[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, &clock,
                      [](const QString&) {}, [](const QString&) {}, nullptr}};
    YorbAgentManager agent{claude, auth, clock};
    NoIntegrations integrations;
    SpotifyNowPlayingManager nowPlaying{clock};
    Settings settings;
    QList<PanelPageId> shownPages;
    int resizes = 0;
};

} // namespace kolvi::test
