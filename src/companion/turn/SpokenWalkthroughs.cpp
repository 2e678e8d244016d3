/*
 * Plays two fixed scripts as response tasks: key chords lit one after another on the shortcut
 * hint, and capability cards highlighted in turn. A start method takes over the response task,
 * arranges the panel and detaches a coroutine that carries the token it got. The coroutine speaks
 * through speakScriptedLine, which returns when a line is over or cancelled without saying which,
 * so the scripts test the token themselves. A script that reaches its end sets the voice state to
 * idle and hands the task back.
 */
#include "companion/turn/SpokenWalkthroughs.h"

#include "companion/state/VoiceState.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/TurnControl.h"
#include "overlay/headsup/CapabilityShowcaseItem.h"
#include "overlay/headsup/KeyboardShortcutHint.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseController.h"
#include "overlay/headsup/YorbKeyboardHintController.h"
#include "platform/ClockDelay.h"
#include "platform/DetachedTask.h"

#include <QPointer>

#include <algorithm>

namespace kolvi {

SpokenWalkthroughs::SpokenWalkthroughs(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

void SpokenWalkthroughs::startKeyboardShortcutWalkthrough()
{
    // The token stands for this run from here on: the script tests it to know when to stop, and
    // passes it to finishResponseTask at the end.
    CancelTokenPtr cancel = m_collaborators.turn.takeOverResponseTask();
    m_collaborators.panel.dismissPanel();
    runDetached(runKeyboardShortcutIntro(std::move(cancel)), this);
}

void SpokenWalkthroughs::startCapabilitiesIntro()
{
    CancelTokenPtr cancel = m_collaborators.turn.takeOverResponseTask();
    m_collaborators.panel.showPanel();
    m_collaborators.panel.showCapabilities();
    runDetached(runCapabilitiesIntro(std::move(cancel)), this);
}

QCoro::Task<> SpokenWalkthroughs::runKeyboardShortcutIntro(CancelTokenPtr cancel)
{
    // The object can be destroyed while the coroutine is suspended, so self is tested before
    // members are used again.
    const QPointer<SpokenWalkthroughs> self(this);
    YorbKeyboardHintController& hint = m_collaborators.keyboardHint;
    hint.show();
    m_collaborators.voice.setState(CompanionVoiceState::responding);
    QCoro::Task<> opening = speakScriptedLine(keysOpeningLine, cancel);
    co_await opening;
    // The typing chord has no keys on the keyboard and no line: it is left out.
    for (const KeyboardShortcutHint& shortcut : keyboardShortcutHints()) {
        if (shortcut.keyIDs.isEmpty() || !shortcut.spokenLine)
            continue;
        // A cancelled line returns early without an error; without this test the remaining chords
        // would flash past unspoken.
        if (!self || cancel->isCancelled())
            break;
        hint.setHighlight(shortcut.keyIDs, shortcut.caption);
        QCoro::Task<> line = speakScriptedLine(*shortcut.spokenLine, cancel);
        co_await line;
    }
    if (!self || cancel->isCancelled()) {
        // Called through the local reference, not through this, which may be gone by now. The
        // voice state and the response task stay as they are.
        hint.hide();
        co_return;
    }
    hint.clearHighlight();
    QCoro::Task<> closing = speakScriptedLine(keysClosingLine, cancel);
    co_await closing;
    if (!self)
        co_return;
    QCoro::Task<> rest = pause(closingPause, cancel);
    co_await rest;
    // Comes before the test, so a cancellation during the closing pause takes the hint away too.
    hint.hide();
    if (!self || cancel->isCancelled())
        co_return;
    m_collaborators.voice.setState(CompanionVoiceState::idle);
    m_collaborators.turn.finishResponseTask(cancel);
}

QCoro::Task<> SpokenWalkthroughs::runCapabilitiesIntro(CancelTokenPtr cancel)
{
    const QPointer<SpokenWalkthroughs> self(this);
    YorbCapabilitiesShowcaseController& showcase = m_collaborators.capabilitiesShowcase;
    m_collaborators.voice.setState(CompanionVoiceState::responding);
    QCoro::Task<> opening = speakScriptedLine(capabilitiesOpeningLine, cancel);
    co_await opening;
    const QList<CapabilityShowcaseItem>& items = capabilityShowcaseItems();
    for (int index = 0; index < items.size(); ++index) {
        if (!self || cancel->isCancelled())
            break;
        showcase.setHighlightedIndex(index);
        QCoro::Task<> line = speakScriptedLine(items[index].spokenLine, cancel);
        co_await line;
    }
    // Cancelled: the card reached stays highlighted.
    if (!self || cancel->isCancelled())
        co_return;
    showcase.setHighlightedIndex(std::nullopt);
    QCoro::Task<> closing = speakScriptedLine(capabilitiesClosingLine, cancel);
    co_await closing;
    if (!self)
        co_return;
    QCoro::Task<> rest = pause(closingPause, cancel);
    co_await rest;
    if (!self || cancel->isCancelled())
        co_return;
    m_collaborators.voice.setState(CompanionVoiceState::idle);
    m_collaborators.turn.finishResponseTask(cancel);
}

QCoro::Task<> SpokenWalkthroughs::speakScriptedLine(QString text, CancelTokenPtr cancel)
{
    const QPointer<SpokenWalkthroughs> self(this);
    QCoro::Task<Result<>> speaking = m_collaborators.speak(text, cancel);
    const Result<> spoken = co_await speaking;
    if (!self)
        co_return;
    // Success means the line has begun to play, so its end must still be awaited; returning here
    // would move the highlight on while the line is being heard.
    if (spoken.isSuccess()) {
        QCoro::Task<> playing = m_collaborators.speechOutput.waitForSpeechToFinish(cancel);
        co_await playing;
        co_return;
    }
    // Either sign of cancellation keeps the system voice out: the result may be a plain failure
    // although the token has fired meanwhile.
    if (spoken.isCancelled() || cancel->isCancelled())
        co_return;
    // The speech service failed: the system voice says the line, and the walkthrough goes on after
    // the time it is taken to need, since its end is not reported.
    m_collaborators.turn.speakWithSystemVoice(text);
    QCoro::Task<> estimate = pause(systemVoiceEstimate(text), cancel);
    co_await estimate;
}

QCoro::Task<> SpokenWalkthroughs::pause(std::chrono::milliseconds delay, CancelTokenPtr cancel)
{
    // A cancellation ends the pause early; nothing else changes.
    ClockDelay wait(m_collaborators.clock, delay, this, std::move(cancel));
    co_await wait;
}

// Divides the word count by 2.6 per second, with a floor of 1.5 seconds. Seven words give about
// 2.69 seconds, cut to 2692 ms; three words would give 1.15 seconds and are raised to 1500 ms, as
// is an empty text. Doubled spaces add no words.
std::chrono::milliseconds SpokenWalkthroughs::systemVoiceEstimate(const QString& text)
{
    const qsizetype words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    const double seconds = std::max(double(words) / systemVoiceWordsPerSecond, shortestLineSeconds);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

} // namespace kolvi
