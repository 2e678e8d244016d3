/*
 * Builds the complete context that a panel view or page needs, mixing real managers and stores
 * with fakes. The objects live as members of one class, and context() hands them out together with
 * callbacks that write into its counters and lists. A test changes a fake or a store, lets the
 * page react, then reads what was recorded. The order of the members is part of the design, since
 * many are built from earlier ones.
 */
#pragma once

#include "FakeSkillLibrary.h"
#include "agent/AgentTaskStore.h"
#include "agent/SavedAgentTask.h"
#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "companion/services/CompanionIntegrations.h"
#include "core/AuthManager.h"
#include "core/Settings.h"
#include "core/UserAPIKeys.h"
#include "glass/PanelAppearance.h"
#include "knowledge/YorbMemory.h"
#include "knowledge/YorbSkillStore.h"
#include "llm/ClaudeAPI.h"
#include "meetings/YorbMeetingStore.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseState.h"
#include "panel/FakeHomeState.h"
#include "panel/FakeIntegrations.h"
#include "panel/PanelCompanionState.h"
#include "panel/PanelContext.h"
#include "panel/PanelMeetingControls.h"
#include "panel/pages/setup/FakePermissionDesktop.h"
#include "panel/pages/setup/SetupPermissionActions.h"
#include "support/FakeClock.h"
#include "support/MemoryKeychain.h"
#include "support/StoreFolder.h"
#include "tools/services/SpotifyNowPlayingManager.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace kolvi::test {

// The companion as the panel root sees it; records the introductions asked for.
class FakeCompanionState : public PanelCompanionState {
public:
    std::optional<QString> currentImprovedText() const override { return improvedText; }
    bool isTranscribingMeeting() const override { return transcribing; }
    bool meetingTranscriptionAvailable() const override { return meetingsAvailable; }
    void discardImprovedText() override
    {
        // The last text is dropped before the signal goes out, so a listener finds both texts
        // already gone.
        lastImprovedText.reset();
        setImprovedText(std::nullopt);
    }
    void startCapabilitiesIntro() override { ++capabilitiesIntros; }
    void reopenSavedAgentTask(const SavedAgentTask& task) override { reopenedTasks.append(task); }

    void setImprovedText(std::optional<QString> text)
    {
        // Only the current text changes here. A test that needs lastImprovedText sets it
        // separately, as the card's closing test does.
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
    QList<SavedAgentTask> reopenedTasks;
};

// The meeting flow as the meetings page sees it; records what the page asked of it.
class FakeMeetingControls : public PanelMeetingControls {
public:
    Phase phase() const override { return currentPhase; }
    // These three calls are only noted, in order. The phase stays as it was until the test calls
    // setPhase.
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
// connected services, settings, saved agent tasks, skills and memory in folders of the test's own
// (reopen the memory after seeding its file), a skill library the test answers, a desktop that grants
// nothing by itself. Records the panel calls of its pages.
class FakePanelContext {
public:
    // The callbacks capture this, so the object must outlive every context made from it and must
    // not move. The meeting store and the memory are dereferenced at the time of the call: reopen
    // them before asking for a context, because assigning a new store destroys the one an earlier
    // context was built from.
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
            .agentTasks = agentTasks,
            .home = home,
            .memory = *memory,
            .userAPIKeys = userAPIKeys,
            .showcase = showcase,
            .clock = clock,
            .skillStore = skillStore,
            .skillLibrary = skillLibrary,
            .appearance = appearance,
            .permissionActions = permissionActions,
            .showPage = [this](PanelPageId page) { shownPages.append(page); },
            .postPanelResize = [this] { ++resizes; },
            .dismissPanel = [this] { ++dismissals; },
            .setShowsInTaskbar = [this](bool inTaskbar) { taskbarChoices.append(inTaskbar); },
            .openFeedbackMail = [this](const QString& subject) { feedbackMails.append(subject); },
            .openSkillsLibrary = [this] { ++libraryWindowOpens; },
        };
    }

    // Being the first member, the environment is set up before all the others and torn down after
    // them.
    ShellTestEnvironment environment;
    // Auth, the agent, the now playing manager and the context share this clock, so moving it
    // moves them together. The task, skill and memory stores use the clocks of their own folders.
    FakeClock clock;
    FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, clock};
    // The coroutine finishes at once with nullopt and the two callbacks ignore what they are
    // given.
    ClaudeAPI claude{QString(),
                     QStringLiteral("claude-opus-5"),
                     {[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, &clock,
                      [](const QString&) {}, [](const QString&) {}, nullptr}};
    YorbAgentManager agent{claude, auth, clock};
    FakeIntegrations integrations;
    SpotifyNowPlayingManager nowPlaying{clock};
    Settings settings;
    FakeCompanionState companion;
    FakeMeetingControls meetingControls;
    // Reopen the meetings after seeding their file.
    StoreFolder meetingsFolder;
    // The initializer calls a member function during construction, which works because
    // meetingsFolder is declared above and already exists.
    std::unique_ptr<YorbMeetingStore> meetingStore = openMeetings();
    MemoryKeychain keychain;
    UserAPIKeys userAPIKeys{keychain};
    YorbCapabilitiesShowcaseState showcase;
    StoreFolder taskFolder;
    AgentTaskStore agentTasks{taskFolder.filePath(QStringLiteral("agent-tasks.json")), taskFolder.clock,
                              taskFolder.log};
    FakeHomeState home;
    StoreFolder skillFolder;
    YorbSkillStore skillStore{skillFolder.path, skillFolder.clock, skillFolder.log};
    // Installs go into the same skill store that the context hands out, so a page sees an
    // installed skill there.
    FakeSkillLibrary skillLibrary{skillStore};
    StoreFolder memoryFolder;
    // As with the meetings, memoryFolder has to stay above this line, because openMemory reads its
    // path, clock and log.
    std::unique_ptr<YorbMemory> memory = openMemory();
    PanelAppearance appearance;
    // This plain pointer lets tests drive the desktop, but permissionActions below owns and
    // deletes it. It must stay declared first, and nobody else may delete it.
    FakePermissionDesktop* permissionDesktop = new FakePermissionDesktop;
    SetupPermissionActions permissionActions{std::unique_ptr<PermissionDesktop>(permissionDesktop), settings};
    // From here on the members record what pages asked for through the callbacks. Nothing is acted
    // on: a page requested through showPage is listed but not opened.
    QList<PanelPageId> shownPages;
    int resizes = 0;
    int dismissals = 0;
    QList<bool> taskbarChoices;
    QStringList feedbackMails;
    int libraryWindowOpens = 0;

    std::unique_ptr<YorbMeetingStore> openMeetings()
    {
        // Each call opens a new store on the same folder. To seed data, write the file first and
        // then assign the result to meetingStore.
        return std::make_unique<YorbMeetingStore>(meetingsFolder.path, meetingsFolder.log);
    }

    std::unique_ptr<YorbMemory> openMemory()
    {
        // Works the same way for the memory: what a test wrote to the folder beforehand is there
        // when the new object opens it.
        return std::make_unique<YorbMemory>(memoryFolder.path, memoryFolder.clock, memoryFolder.log);
    }
};

} // namespace kolvi::test
