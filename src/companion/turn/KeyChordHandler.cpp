/*
 * Turns presses and releases of two key chords into dictation runs and passes the resulting text
 * to the transcript dispatcher. Both chords take the same path, and a Chord value picks the
 * differences: log texts, analytics, and whether a waiting agent step survives the press. A press
 * clears what is left of the previous run before it starts the engine; the release stops the
 * engine and, if it was recording, has the screens grabbed. Those screens stay in m_releaseScreens
 * until the text callback moves them out, or a press or cancel drops them.
 */
#include "companion/turn/KeyChordHandler.h"

#include "agent/AgentSession.h"
#include "companion/pointing/Pointing.h"
#include "companion/state/OnboardingState.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/turn/PreparedScreenCapture.h"
#include "companion/turn/TranscriptDispatcher.h"
#include "companion/turn/TurnAssembly.h"
#include "companion/turn/TurnControl.h"
#include "platform/DetachedTask.h"
#include "platform/GraphemeText.h"
#include "speech/dictation/PoclaDictationManager.h"

#include <QPointer>

namespace kolvi {

namespace {

struct ChordTexts {
    QString stuckLine;
    QString timeoutLine;
    QString receivedLine;
};

const ChordTexts& textsOf(KeyChordHandler::Chord chord)
{
    static const ChordTexts pushToTalk{
        QStringLiteral("⚠️ PTT pressed while dictation stuck — force-cancelling previous session"),
        QStringLiteral("⚠️ Push-to-talk timeout — forcing stop"),
        QStringLiteral("🗣️ Companion received transcript: "),
    };
    static const ChordTexts dictation{
        QStringLiteral("⚠️ Dictation chord pressed while dictation stuck — force-cancelling previous session"),
        QStringLiteral("⚠️ Dictation chord timeout — forcing stop"),
        QStringLiteral("🗣️ Dictation chord received transcript: "),
    };
    return chord == KeyChordHandler::Chord::pushToTalk ? pushToTalk : dictation;
}

} // namespace

KeyChordHandler::KeyChordHandler(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

void KeyChordHandler::handlePushToTalkTransition(Transition transition)
{
    handleTransition(Chord::pushToTalk, transition);
}

void KeyChordHandler::handleDictationChordTransition(Transition transition)
{
    handleTransition(Chord::dictation, transition);
}

// A transition that is neither pressed nor released does nothing.
void KeyChordHandler::handleTransition(Chord chord, Transition transition)
{
    if (transition == Transition::pressed)
        press(chord);
    else if (transition == Transition::released)
        release(chord);
}

void KeyChordHandler::press(Chord chord)
{
    // Dropped before the early return below, so the screens of an earlier release never go with a
    // text that follows this press.
    m_releaseScreens.reset();
    // The onboarding video has the screen: the press is not for the companion.
    if (m_collaborators.onboarding.showVideo())
        return;
    m_collaborators.playSound(Sound::press, pressSoundLead);
    stopDictationLeftBusy(chord);
    // Only push-to-talk passes on an improved text that waits to be pasted; for dictation the
    // snapshot gets nullopt. It is taken before the calls below change the overlay, the panel and
    // the turn.
    m_collaborators.snapshot.capturePress(
        chord, chord == Chord::pushToTalk ? m_collaborators.improvedTextToContinue() : std::nullopt);
    m_collaborators.turn.cancelTransientOverlayHide();
    m_collaborators.showOverlayForPress();
    m_collaborators.panel.dismissPanel();
    // Push-to-talk while an agent waits for the user to do a step is the answer to that step: the
    // turn that waits, and what it points at, stay. Dictation always starts afresh, the agent
    // included, so the dictated text goes into the field and not to a step that waits.
    const bool keepsTurn = chord == Chord::pushToTalk && m_collaborators.agent.isAwaitingUserStep();
    if (!keepsTurn)
        m_collaborators.turn.cancelCurrentTurn();
    if (chord == Chord::dictation)
        m_collaborators.agent.resetAgentTask();
    // Unlike the pointing, speech is cut even for a turn that is kept: the microphone is about to
    // record.
    m_collaborators.turn.cutSpeech();
    if (!keepsTurn)
        m_collaborators.pointing.clearPointing();
    if (chord == Chord::pushToTalk)
        m_collaborators.onboarding.dismissPrompt();
    sendEvent(chord, QStringLiteral("push_to_talk_started"));
    // Armed before the engine starts, so the limit counts from the press and covers a slow start
    // too.
    startRecordingLimit(chord);
    startDictation(chord);
}

// Runs before the new recording starts, so a session that is still busy is cancelled first. With
// an idle engine it returns at once and leaves the turn alone.
void KeyChordHandler::stopDictationLeftBusy(Chord chord)
{
    PoclaDictationManager& dictation = m_collaborators.dictation;
    if (!dictation.isDictationBusy())
        return;
    m_collaborators.console(textsOf(chord).stuckLine);
    dictation.cancelDictation(true);
    m_collaborators.turn.resetAfterStuckDictation();
}

void KeyChordHandler::startRecordingLimit(Chord chord)
{
    // A release that never comes (a lost key event, a chord held on) ends the recording as a
    // release would.
    m_pushToTalkTimeoutTask = m_collaborators.clock.schedule(recordingLimit, this, [this, chord] {
        // No screens are grabbed on this path: m_releaseScreens is still null from the press, so a
        // text that arrives before the key is let go is dispatched without them.
        m_collaborators.console(textsOf(chord).timeoutLine);
        stopDictation();
    });
}

void KeyChordHandler::startDictation(Chord chord)
{
    cancelStart();
    m_pendingKeyboardShortcutStartTask = CancelToken::create();
    // The engine may deliver its text after this handler is gone; the QPointer is null by then and
    // the callback returns.
    const QPointer<KeyChordHandler> self(this);
    PoclaDictationDraftCallbacks callbacks{
        [](const QString&) {},
        [self, chord](const QString& text) {
            if (!self)
                return;
            if (chord == Chord::pushToTalk)
                self->handlePushToTalkTranscript(text);
            else
                self->handleDictationChordTranscript(text);
        },
    };
    runDetached(m_collaborators.dictation.startShortcutDictation(QString(), std::move(callbacks),
                                                                 m_pendingKeyboardShortcutStartTask),
                this);
}

void KeyChordHandler::release(Chord chord)
{
    m_collaborators.playSound(Sound::release, releaseSoundLead);
    sendEvent(chord, QStringLiteral("push_to_talk_released"));
    // Has to come before the new capture is stored below, since cancel drops whatever
    // m_releaseScreens holds.
    cancel();
    // Asked before stopDictation, which can change the answer. A release that ends no recording
    // grabs no screens.
    const bool endsRecording = m_collaborators.dictation.isRecordingFromKeyboardShortcut();
    stopDictation();
    // The screens are grabbed while the engine finishes the text, not after it.
    if (endsRecording)
        m_releaseScreens = m_collaborators.assembly.prepareScreens();
}

// Leaves the stopping of the engine to the caller; release does it shortly after this call.
void KeyChordHandler::cancel()
{
    m_pushToTalkTimeoutTask.cancel();
    cancelStart();
    m_releaseScreens.reset();
}

// A null token means there is nothing to cancel, so a second call in a row has no effect.
void KeyChordHandler::cancelStart()
{
    if (m_pendingKeyboardShortcutStartTask)
        m_pendingKeyboardShortcutStartTask->cancel();
    m_pendingKeyboardShortcutStartTask.reset();
}

void KeyChordHandler::stopDictation()
{
    m_collaborators.dictation.stopDictation(PoclaDictationStartSource::keyboardShortcut);
}

void KeyChordHandler::sendEvent(Chord chord, const QString& event)
{
    // Dictation into a field is not counted as talking to the companion.
    if (chord == Chord::pushToTalk)
        m_collaborators.analytics.send(event);
}

void KeyChordHandler::handlePushToTalkTranscript(const QString& text)
{
    m_collaborators.setLastTranscript(text);
    m_collaborators.console(textsOf(Chord::pushToTalk).receivedLine + text);
    m_collaborators.analytics.send(QStringLiteral("user_message_sent"),
                                   {{QStringLiteral("character_count"), qlonglong(GraphemeText::count(text))}});
    // The exchange leaves the member null, so the screens of one release serve at most one turn.
    m_collaborators.dispatcher.handleTranscript(text, std::nullopt, false, false, std::exchange(m_releaseScreens, {}));
}

void KeyChordHandler::handleDictationChordTranscript(const QString& text)
{
    m_collaborators.setLastTranscript(text);
    m_collaborators.console(textsOf(Chord::dictation).receivedLine + text);
    // The third argument marks the text as dictation, which is how the dispatcher tells it from a
    // spoken request.
    m_collaborators.dispatcher.handleTranscript(text, std::nullopt, true, false, std::exchange(m_releaseScreens, {}));
}

} // namespace kolvi
