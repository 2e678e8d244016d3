#pragma once

#include "FakeSpeechParts.h"
#include "companion/CompanionManager.h"
#include "companion/services/CompanionIntegrations.h"
#include "companion/services/CompanionServiceFactory.h"
#include "companion/services/PanelControl.h"
#include "companion/system/ApplicationRelauncher.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/system/CompanionPermissionProbe.h"
#include "companion/system/ScreenContentProbe.h"
#include "core/Settings.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "platform/ClockDelay.h"
#include "shortcuts/FakeShortcutSources.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "speech/output/ElevenLabsTTSClient.h"
#include "support/FakeClickMonitor.h"
#include "support/TestMediaLibrary.h"
#include "tools/YorbAgentToolExecutor.h"

#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

namespace kolvi::test {

// What the desktop answers; the test keeps it and changes it while the companion holds the probe.
struct PermissionAnswers {
    bool accessibility = false;
    bool screenRecording = true;
    bool microphone = true;
    int accessibilityChecks = 0;
    // How long the desktop takes to answer, on the clock; the answers are taken when it answers.
    std::chrono::milliseconds answerTime{0};
};

class FakePermissionProbe : public CompanionPermissionProbe {
public:
    FakePermissionProbe(std::shared_ptr<PermissionAnswers> answers, Clock& clock)
        : m_answers(std::move(answers))
        , m_clock(clock)
    {
    }

    QCoro::Task<CompanionPermissions> readPermissions() override
    {
        const std::shared_ptr<PermissionAnswers> answers = m_answers;
        ++answers->accessibilityChecks;
        if (answers->answerTime.count() > 0)
            co_await ClockDelay(m_clock, answers->answerTime, &m_context, nullptr);
        co_return CompanionPermissions{answers->accessibility, answers->screenRecording, answers->microphone};
    }

private:
    std::shared_ptr<PermissionAnswers> m_answers;
    Clock& m_clock;
    QObject m_context;
};

// Everything the companion sent, said and asked for, for the test to look at.
// What the companion asked of the floating panel, in order: "show", "dismiss", "capabilities".
class RecordingPanel : public PanelControl {
public:
    void showPanel() override { requests.append(QStringLiteral("show")); }
    void dismissPanel() override { requests.append(QStringLiteral("dismiss")); }
    void showCapabilities() override { requests.append(QStringLiteral("capabilities")); }

    QStringList requests;
};

struct CompanionRecord {
    // "event" or "event permission=value".
    QStringList events;
    QStringList console;
    int relaunches = 0;
    int integrationRefreshes = 0;
    // The screen-content test's answer: an image size, none for no display, or a failure.
    Result<std::optional<QSize>> still = Result<std::optional<QSize>>::success(QSize(320, 240));
    // The open rule handed to the typed-request panel.
    TypedRequestPanel::OpenRule panelOpenRule;
    // The tour's click monitor and the user step's; a handler is empty while its monitor isn't running.
    MonitorRecord tourMonitor;
    MonitorRecord userStepMonitor;
    RecordingPanel panel;
    // The companion's diagnostic log, in a folder of its own; made with the parts.
    std::unique_ptr<TestLog> log;
    // The companion's settings, on the settings file of the test's run; made with the parts.
    std::unique_ptr<Settings> settings;
};

class RecordingAnalytics : public CompanionAnalytics {
public:
    explicit RecordingAnalytics(std::shared_ptr<CompanionRecord> record) : m_record(std::move(record)) { }
    void send(const QString& event, const QVariantMap& properties) override
    {
        QString line = event;
        for (auto it = properties.begin(); it != properties.end(); ++it)
            line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toString();
        m_record->events.append(line);
    }

private:
    std::shared_ptr<CompanionRecord> m_record;
};

class CountingRelauncher : public ApplicationRelauncher {
public:
    explicit CountingRelauncher(std::shared_ptr<CompanionRecord> record) : m_record(std::move(record)) { }
    void relaunchApplication() override { ++m_record->relaunches; }

private:
    std::shared_ptr<CompanionRecord> m_record;
};

class AnsweringStillProbe : public ScreenContentProbe {
public:
    explicit AnsweringStillProbe(std::shared_ptr<CompanionRecord> record) : m_record(std::move(record)) { }
    QCoro::Task<Result<std::optional<QSize>>> captureStill(QSize) override { co_return m_record->still; }

private:
    std::shared_ptr<CompanionRecord> m_record;
};

class CountingIntegrations : public CompanionIntegrations {
public:
    explicit CountingIntegrations(std::shared_ptr<CompanionRecord> record) : m_record(std::move(record)) { }
    QCoro::Task<> refresh() override
    {
        ++m_record->integrationRefreshes;
        co_return;
    }

private:
    std::shared_ptr<CompanionRecord> m_record;
};

// Clients that reach no network: no proxy address, no stored keys.
class OfflineServices : public CompanionServiceFactory {
public:
    OfflineServices(std::shared_ptr<CompanionRecord> record, Clock& clock) : m_record(std::move(record)), m_clock(clock)
    {
    }

    std::unique_ptr<ClaudeAPI> makeClaudeAPI(const QString& model) override
    {
        ClaudeAPIEnvironment environment{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                         &m_clock, [](const QString&) {}, [](const QString&) {}, nullptr};
        return std::make_unique<ClaudeAPI>(QString(), model, std::move(environment));
    }
    std::unique_ptr<ElevenLabsTTSClient> makeSpeechClient() override
    {
        return std::make_unique<ElevenLabsTTSClient>(
            QString(), []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, log(), m_clock,
            test::mediaLibrary());
    }
    std::unique_ptr<CompanionIntegrations> makeIntegrations(AuthManager&) override
    {
        return std::make_unique<CountingIntegrations>(m_record);
    }
    // Tool families are not given: a tool call answers that it is not available.
    std::unique_ptr<AgentToolExecuting> makeToolExecutor(Clock& clock) override
    {
        return std::make_unique<YorbAgentToolExecutor>(YorbAgentToolExecutor::Services{}, clock, log());
    }
    std::unique_ptr<TypedRequestPanel> makeTypedRequestPanel(TypedRequestPanel::SubmitHandler,
                                                             TypedRequestPanel::OpenRule canOpen) override
    {
        m_record->panelOpenRule = std::move(canOpen);
        return std::make_unique<NoTypedRequestPanel>();
    }

protected:
    // The companion's log, which the speech client writes to as well.
    YorbDebugLog& log() const { return m_record->log->log; }

private:
    std::shared_ptr<CompanionRecord> m_record;
    Clock& m_clock;
};

// A companion that asks answers about its permissions, watches a fake keyboard (keySource, when
// given, is set to it), records what it sends and says into record, and runs on clock.
inline CompanionManager::Dependencies fakeCompanionParts(std::shared_ptr<PermissionAnswers> answers, Clock& clock,
                                                         FakeKeySource** keySource = nullptr,
                                                         std::shared_ptr<CompanionRecord> record = nullptr)
{
    if (!record)
        record = std::make_shared<CompanionRecord>();
    auto keys = std::make_unique<FakeKeySource>();
    if (keySource)
        *keySource = keys.get();
    GlobalPushToTalkShortcutMonitor::Dependencies monitor;
    monitor.keySource = std::move(keys);
    monitor.hotKey = std::make_unique<FakeHotKey>();
    monitor.clock = &clock;
    monitor.console = [](const QString&) {};

    CompanionManager::Dependencies parts;
    parts.shortcutMonitor = std::make_unique<GlobalPushToTalkShortcutMonitor>(std::move(monitor));
    parts.permissionProbe = std::make_unique<FakePermissionProbe>(std::move(answers), clock);
    parts.analytics = std::make_unique<RecordingAnalytics>(record);
    parts.relauncher = std::make_unique<CountingRelauncher>(record);
    parts.screenContentProbe = std::make_unique<AnsweringStillProbe>(record);
    parts.services = std::make_unique<OfflineServices>(record, clock);
    // Aliases of the record: each monitor keeps the whole record alive.
    parts.tourClickMonitor =
        std::make_unique<FakeClickMonitor>(std::shared_ptr<MonitorRecord>(record, &record->tourMonitor));
    parts.turn.userStepMonitor =
        std::make_unique<FakeClickMonitor>(std::shared_ptr<MonitorRecord>(record, &record->userStepMonitor));
    // The desktop's voice stays silent: a synthesizer released while it speaks takes the process down.
    parts.systemVoice = std::make_unique<FakeSystemVoice>();
    parts.console = [record](const QString& line) { record->console.append(line); };
    parts.clock = &clock;
    parts.panel = &record->panel;
    if (!record->log)
        record->log = std::make_unique<TestLog>(clock);
    parts.log = &record->log->log;
    if (!record->settings)
        record->settings = std::make_unique<Settings>();
    parts.settings = record->settings.get();
    return parts;
}

} // namespace kolvi::test
