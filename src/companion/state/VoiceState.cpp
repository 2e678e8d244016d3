/*
 * Holds the voice state and its thinking label, and signals only real changes.
 */
#include "companion/state/VoiceState.h"
#include "core/YorbDebugLog.h"

namespace kolvi {

VoiceState::VoiceState(YorbDebugLog& log, CompanionVoiceState initial, QObject* parent)
    : QObject(parent)
    , m_log(log)
    , m_state(initial)
{
}

void VoiceState::setState(CompanionVoiceState state)
{
    // Worked out anew on each call, so a later state such as listening discards a deferred rest,
    // and the end of the voice then changes nothing.
    m_isRestDeferred = state == CompanionVoiceState::idle && m_isSystemVoiceSpeaking;
    if (m_isRestDeferred)
        state = CompanionVoiceState::responding;
    if (state == m_state)
        return;
    m_log.log(YorbDebugLog::Category::voiceState,
              voiceStateName(m_state) + QStringLiteral(" → ") + voiceStateName(state));
    m_state = state;
    emit stateChanged(state);
    // Runs after stateChanged, whose directly connected listeners can still read the old label.
    if (state != CompanionVoiceState::processing)
        setDeepThinkingLabel(std::nullopt);
}

void VoiceState::setSystemVoiceSpeaking(bool speaking)
{
    // Must be stored first, or the setState below would defer idle again.
    m_isSystemVoiceSpeaking = speaking;
    if (!speaking && m_isRestDeferred)
        setState(CompanionVoiceState::idle);
}

void VoiceState::setDeepThinkingLabel(std::optional<QString> label)
{
    if (label == m_deepThinkingLabel)
        return;
    m_deepThinkingLabel = std::move(label);
    emit deepThinkingLabelChanged();
}

} // namespace kolvi
