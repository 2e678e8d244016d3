#pragma once

#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "app/core/AuthManager.h"
#include "app/core/Settings.h"
#include "companion/CompanionIntegrations.h"
#include "llm/ClaudeAPI.h"
#include "meetings/YorbMeetingStore.h"
#include "panel/PanelCompanionState.h"
#include "panel/PanelContext.h"
#include "panel/PanelMeetingControls.h"
#include "support/FakeClock.h"
#include "support/MemoryKeychain.h"
#include "support/StoreFolder.h"
#include "tools/SpotifyNowPlayingManager.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace kolvi::test {

// No service can be connected.
class NoIntegrations : public CompanionIntegrations {
public:
    QCoro::Task<> refresh() override { co_return; }
};

// The companion as the panel root sees it; records the introductions asked for.
class FakeCompanionState : public PanelCompanionState {
public:
    std::optional<QString> currentImprovedText() const override { return improvedText; }
    bool isTranscribingMeeting() const override { return transcribing; }
    bool meetingTranscriptionAvailable() const override { return meetingsAvailable; }
    void discardImprovedText() override
    {
        lastImprovedText.reset();
        setImprovedText(std::nullopt);
    }
    void startCapabilitiesIntro() override { ++capabilitiesIntros; }

    void setImprovedText(std::optional<QString> text)
    {
        improvedText = std::move(text);
        emit currentImprovedTextChanged();
    }
    void setTranscribing(bool on)
    {
        transcribing = on;
        emit isTranscribingMeetingChanged();
    }

    void setMeetingsAvailable(bool available)
    {
        meetingsAvailable = available;
        emit meetingTranscriptionAvailableChanged();
    }

    std::optional<QString> improvedText;
    std::optional<QString> lastImprovedText;
    bool transcribing = false;
    bool meetingsAvailable = false;
    int capabilitiesIntros = 0;
};

// The meeting flow as the meetings page sees it; records what the page asked of it.
class FakeMeetingControls : public PanelMeetingControls {
public:
    Phase phase() const override { return currentPhase; }
    void startMeeting() override { calls.append(QStringLiteral("start")); }
    void stopMeeting() override { calls.append(QStringLiteral("stop")); }
    void announceUnavailable() override { calls.append(QStringLiteral("announce")); }

    void setPhase(Phase phase)
    {
        currentPhase = phase;
        emit phaseChanged();
    }

    Phase currentPhase = Phase::idle;
    // "start", "stop", "announce"
    QStringList calls;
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
            .companion = companion,
            .meetingControls = meetingControls,
            .meetingStore = *meetingStore,
            .userAPIKeys = userAPIKeys,
            .showcase = showcase,
            .clock = clock,
            .showPage = [this](PanelPageId page) { shownPages.append(page); },
            .postPanelResize = [this] { ++resizes; },
            .setShowsInTaskbar = [this](bool inTaskbar) { taskbarChoices.append(inTaskbar); },
            .openFeedbackMail = [this](const QString& subject) { feedbackMails.append(subject); },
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
    FakeCompanionState companion;
    FakeMeetingControls meetingControls;
    // Reopen the meetings after seeding their file.
    StoreFolder meetingsFolder;
    std::unique_ptr<YorbMeetingStore> meetingStore = openMeetings();
    MemoryKeychain keychain;
    UserAPIKeys userAPIKeys{keychain};
    YorbCapabilitiesShowcaseState showcase;
    QList<PanelPageId> shownPages;
    int resizes = 0;
    QList<bool> taskbarChoices;
    QStringList feedbackMails;

    std::unique_ptr<YorbMeetingStore> openMeetings()
    {
        return std::make_unique<YorbMeetingStore>(meetingsFolder.path, meetingsFolder.log);
    }
};

} // namespace kolvi::test
