/*
 * Each setter stores a value and emits its signal only when that value differs from the stored
 * one, so writing the same value again wakes no listener.
 */
#include "overlay/windows/CompanionOverlayState.h"

namespace kolvi {

void CompanionOverlayState::setVoiceState(CompanionVoiceState state)
{
    if (state == m_voiceState)
        return;
    // Stored before the signal goes out, so a directly connected slot already reads the new value.
    m_voiceState = state;
    emit voiceStateChanged();
}

void CompanionOverlayState::setCurrentAudioPowerLevel(qreal level)
{
    if (level == m_currentAudioPowerLevel)
        return;
    m_currentAudioPowerLevel = level;
    emit currentAudioPowerLevelChanged();
}

void CompanionOverlayState::setDeepThinkingLabel(std::optional<QString> label)
{
    if (label == m_deepThinkingLabel)
        return;
    m_deepThinkingLabel = std::move(label);
    emit deepThinkingLabelChanged();
}

void CompanionOverlayState::setCursorColor(YorbCursorColor color)
{
    if (color == m_cursorColor)
        return;
    m_cursorColor = color;
    emit cursorColorChanged();
}

} // namespace kolvi
