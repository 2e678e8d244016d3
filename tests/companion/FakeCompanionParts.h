#pragma once

#include "app/shortcuts/FakeShortcutSources.h"
#include "app/shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "companion/CompanionManager.h"
#include "companion/CompanionPermissionProbe.h"
#include "platform/ClockDelay.h"

#include <chrono>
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

// A companion that asks answers about its permissions and watches a fake keyboard (keySource, when
// given, is set to it), on clock.
inline CompanionManager::Dependencies fakeCompanionParts(std::shared_ptr<PermissionAnswers> answers, Clock& clock,
                                                         FakeKeySource** keySource = nullptr)
{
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
    parts.clock = &clock;
    return parts;
}

} // namespace kolvi::test
