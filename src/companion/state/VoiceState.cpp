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
    if (state == m_state)
        return;
    m_log.log(YorbDebugLog::Category::voiceState,
              voiceStateName(m_state) + QStringLiteral(" → ") + voiceStateName(state));
    m_state = state;
    emit stateChanged(state);
    if (state != CompanionVoiceState::processing)
        setDeepThinkingLabel(std::nullopt);
}

void VoiceState::setDeepThinkingLabel(std::optional<QString> label)
{
    if (label == m_deepThinkingLabel)
        return;
    m_deepThinkingLabel = std::move(label);
    emit deepThinkingLabelChanged();
}

} // namespace kolvi
