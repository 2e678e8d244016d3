/*
 * Each setter stores and signals only a value that differs from the current one, so repeated audio
 * levels cause no needless updates.
 */
#include "overlay/CompanionOverlayState.h"

namespace kolvi {

void CompanionOverlayState::setVoiceState(CompanionVoiceState state)
{
    if (state == m_voiceState)
        return;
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

} // namespace kolvi
