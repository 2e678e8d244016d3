#pragma once

#include "companion/turn/TurnControl.h"

#include <QList>
#include <QStringList>

namespace kolvi::test {

// The turn as a whole, for a part tested on its own: every call joins the list the test reads, in
// the words "turn", "cancel turn", "silence", "take over", "finish", "watchdog", "watchdog off",
// "reset", "hide", "hide off", "cut speech", "system voice: <text>", "system voice past stop: <text>".
class FakeTurnControl : public TurnControl {
public:
    explicit FakeTurnControl(QStringList& calls) : m_calls(calls) { }

    void startTurn(TurnRequest request) override
    {
        m_calls << QStringLiteral("turn");
        turns.append(std::move(request));
    }
    void cancelCurrentTurn() override { m_calls << QStringLiteral("cancel turn"); }
    void silenceCompanion() override { m_calls << QStringLiteral("silence"); }
    CancelTokenPtr takeOverResponseTask() override
    {
        m_calls << QStringLiteral("take over");
        current = CancelToken::create();
        return current;
    }
    void finishResponseTask(const CancelTokenPtr&) override { m_calls << QStringLiteral("finish"); }
    bool isCurrentTurn(const CancelTokenPtr& task) const override { return isCurrent || task == current; }
    void armVoiceStateWatchdog() override { m_calls << QStringLiteral("watchdog"); }
    void cancelVoiceStateWatchdog() override { m_calls << QStringLiteral("watchdog off"); }
    bool isTurnRunning() const override { return current != nullptr; }
    void resetAfterStuckDictation() override { m_calls << QStringLiteral("reset"); }
    void scheduleTransientOverlayHide() override { m_calls << QStringLiteral("hide"); }
    void cancelTransientOverlayHide() override { m_calls << QStringLiteral("hide off"); }
    void cutSpeech() override { m_calls << QStringLiteral("cut speech"); }
    void speakWithSystemVoice(const QString& text) override { m_calls << QStringLiteral("system voice: ") + text; }
    void speakPastStop(const QString& text) override { m_calls << QStringLiteral("system voice past stop: ") + text; }

    QList<TurnRequest> turns;
    // Every token counts as the current turn's while set.
    bool isCurrent = true;
    CancelTokenPtr current;

private:
    QStringList& m_calls;
};

} // namespace kolvi::test
