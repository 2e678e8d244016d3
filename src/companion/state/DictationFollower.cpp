/*
 * Keeps the shared voice state in step with the dictation engine. Between start() and stop(), a
 * change of any of four flags runs one handler, which reads all the flags afresh and lets
 * voiceStateForDictation choose the state. The microphone level takes its own path and is only
 * passed on.
 */
#include "companion/state/DictationFollower.h"

#include "companion/state/DictationVoiceState.h"
#include "companion/state/VoiceState.h"
#include "speech/dictation/PoclaDictationManager.h"

namespace kolvi {

DictationFollower::DictationFollower(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{
}

void DictationFollower::start()
{
    // Without this a second start would connect everything twice, and each engine signal would be
    // handled twice.
    stop();
    PoclaDictationManager* engine = &m_c.dictation;
    for (auto changedSignal :
         {&PoclaDictationManager::isRecordingFromKeyboardShortcutChanged,
          &PoclaDictationManager::isRecordingFromMicrophoneButtonChanged,
          &PoclaDictationManager::isFinalizingTranscriptChanged, &PoclaDictationManager::isPreparingToRecordChanged})
        m_subscriptions.append(connect(engine, changedSignal, this, &DictationFollower::applyDictationFlags));
    applyDictationFlags();
    const auto copyLevel = [this, engine] { emit audioPowerLevelChanged(engine->currentAudioPowerLevel()); };
    m_subscriptions.append(connect(engine, &PoclaDictationManager::currentAudioPowerLevelChanged, this, copyLevel));
    // The signal tells only of later changes, so the present level is sent by hand. Listeners must
    // be connected before start() to get it.
    copyLevel();
}

void DictationFollower::stop()
{
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
}

void DictationFollower::applyDictationFlags()
{
    const PoclaDictationManager& engine = m_c.dictation;
    const DictationFlags flags{engine.isRecordingFromKeyboardShortcut(), engine.isRecordingFromMicrophoneButton(),
                               engine.isFinalizingTranscript(), engine.isPreparingToRecord()};
    const std::optional<DictationVoiceChange> change =
        voiceStateForDictation(m_c.voice.state(), flags, m_c.isTurnRunning());
    if (!change)
        return;
    // The state may end up responding even when idle is asked for, as VoiceState puts off rest
    // while the system voice speaks.
    m_c.voice.setState(change->state);
    if (change->hideOverlay)
        m_c.scheduleTransientOverlayHide();
}

} // namespace kolvi
