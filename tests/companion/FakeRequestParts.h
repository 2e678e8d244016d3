/*
 * Supplies what surrounds a spoken or typed request: the desktop a press reads, the meeting
 * commands, the spoken presentations and the typed-request panel. The first three work on a shared
 * record, because the fakes themselves are handed over to the companion and the test keeps only
 * its pointer to the record. The panel holds its own state instead and applies the open rule the
 * test gives it.
 */
#pragma once

#include "companion/meetings/MeetingFlow.h"
#include "companion/system/PressContextSource.h"
#include "companion/turn/SpokenPresentations.h"
#include "overlay/panels/TypedRequestPanel.h"
#include "speech/dictation/DictationEngineFakes.h"

#include <QStringList>

#include <memory>

namespace kolvi::test {

// The desktop as a press finds it; the test sets it before the press and may hold the reads open.
struct PressDesktop {
    std::optional<FrontApplication> front;
    FocusedElementSnapshot focused;
    // Both reads pass through this one gate, so holding it holds them together.
    Gate reads;
    int focusReads = 0;
};

class FakePressContext : public PressContextSource {
public:
    explicit FakePressContext(std::shared_ptr<PressDesktop> desktop) : m_desktop(std::move(desktop)) { }

    QCoro::Task<std::optional<FrontApplication>> frontApplication() override
    {
        // The coroutine keeps its own share of the desktop, so the gate it waits at stays alive
        // even if this object is destroyed meanwhile.
        const std::shared_ptr<PressDesktop> desktop = m_desktop;
        // Taken before the gate: a change of front application while the read is held does not
        // alter its answer.
        const std::optional<FrontApplication> front = desktop->front;
        co_await desktop->reads.pass();
        co_return front;
    }
    QCoro::Task<FocusedElementSnapshot> focusedElement() override
    {
        const std::shared_ptr<PressDesktop> desktop = m_desktop;
        // Counted before the gate, so a read still being held already shows in the count.
        ++desktop->focusReads;
        const FocusedElementSnapshot focused = desktop->focused;
        co_await desktop->reads.pass();
        co_return focused;
    }

private:
    std::shared_ptr<PressDesktop> m_desktop;
};

// What the meeting commands reached.
struct MeetingRecord {
    bool supported = false;
    // "start", "stop", "announce"
    QStringList calls;
};

class RecordingMeetingFlow : public MeetingFlow {
public:
    explicit RecordingMeetingFlow(std::shared_ptr<MeetingRecord> record) : m_record(std::move(record)) { }
    // Read from the record at each call, so a test can switch support on or off after the
    // companion is built.
    bool isSupported() const override { return m_record->supported; }
    void startMeetingTranscription() override { m_record->calls.append(QStringLiteral("start")); }
    void stopMeetingTranscription() override { m_record->calls.append(QStringLiteral("stop")); }
    // Leaves no entry in calls, so a test can't tell from the record that it was reached.
    void endMeetingNow() override { }
    QCoro::Task<> announceMeetingUnsupported() override
    {
        m_record->calls.append(QStringLiteral("announce"));
        co_return;
    }

private:
    std::shared_ptr<MeetingRecord> m_record;
};

class RecordingPresentations : public SpokenPresentations {
public:
    explicit RecordingPresentations(std::shared_ptr<QStringList> started) : m_started(std::move(started)) { }
    void startKeyboardShortcutWalkthrough() override { m_started->append(QStringLiteral("keys walkthrough")); }
    void startCapabilitiesIntro() override { m_started->append(QStringLiteral("capabilities intro")); }

private:
    std::shared_ptr<QStringList> m_started;
};

class FakeTypedRequestPanel : public TypedRequestPanel {
public:
    void show(bool force) override
    {
        // Force skips the rule, and without a rule the panel opens. A refusal changes nothing: a
        // panel that is already visible stays so.
        if (force || !openRule || openRule())
            visible = true;
    }
    bool isVisible() const override { return visible; }
    void hide() override { visible = false; }
    void setReplyText(const QString& text) override { replyText = text; }

    OpenRule openRule;
    bool visible = false;
    QString replyText;
};

} // namespace kolvi::test
