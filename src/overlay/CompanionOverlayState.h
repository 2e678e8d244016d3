#pragma once

#include "overlay/CompanionVoiceState.h"

#include <QObject>

namespace kolvi {

// What the overlay's windows and controllers read of the companion. The coordinator owns one and
// writes it; the overlay reads it and never reaches the coordinator itself.
class CompanionOverlayState : public QObject {
    Q_OBJECT
    Q_PROPERTY(kolvi::CompanionVoiceState voiceState READ voiceState NOTIFY voiceStateChanged)
    Q_PROPERTY(qreal currentAudioPowerLevel READ currentAudioPowerLevel NOTIFY currentAudioPowerLevelChanged)
public:
    using QObject::QObject;

    CompanionVoiceState voiceState() const { return m_voiceState; }
    void setVoiceState(CompanionVoiceState state);
    // The microphone level, 0 to 1.
    qreal currentAudioPowerLevel() const { return m_currentAudioPowerLevel; }
    void setCurrentAudioPowerLevel(qreal level);

signals:
    void voiceStateChanged();
    void currentAudioPowerLevelChanged();

private:
    CompanionVoiceState m_voiceState = CompanionVoiceState::idle;
    qreal m_currentAudioPowerLevel = 0;
};

} // namespace kolvi
