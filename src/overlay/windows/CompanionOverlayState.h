#pragma once

#include "overlay/windows/CompanionVoiceState.h"
#include "ui/YorbCursorColor.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace kolvi {

// What the overlay's windows and controllers read of the companion, and what the region-focus
// gesture asks of it. The coordinator owns one, writes it and answers its requests; the overlay
// reads it and never reaches the coordinator itself.
class CompanionOverlayState : public QObject {
    Q_OBJECT
    Q_PROPERTY(kolvi::CompanionVoiceState voiceState READ voiceState NOTIFY voiceStateChanged)
    Q_PROPERTY(qreal currentAudioPowerLevel READ currentAudioPowerLevel NOTIFY currentAudioPowerLevelChanged)
    Q_PROPERTY(std::optional<QString> deepThinkingLabel READ deepThinkingLabel NOTIFY deepThinkingLabelChanged)
    Q_PROPERTY(kolvi::YorbCursorColor cursorColor READ cursorColor NOTIFY cursorColorChanged)
public:
    using QObject::QObject;

    CompanionVoiceState voiceState() const { return m_voiceState; }
    void setVoiceState(CompanionVoiceState state);
    // The microphone level, 0 to 1.
    qreal currentAudioPowerLevel() const { return m_currentAudioPowerLevel; }
    void setCurrentAudioPowerLevel(qreal level);
    // Shown instead of the voice state's word while a slow answer is pending.
    std::optional<QString> deepThinkingLabel() const { return m_deepThinkingLabel; }
    void setDeepThinkingLabel(std::optional<QString> label);
    // The user's pointer colour; the region focus draws its trail in it.
    YorbCursorColor cursorColor() const { return m_cursorColor; }
    void setCursorColor(YorbCursorColor color);

    // The region-focus gesture's requests; the coordinator answers each through its signal.
    // The lasso is on screen: start listening for the question about the region.
    void beginRegionFocus() { emit regionFocusBeginRequested(); }
    // The circled region as JPEG data: attach it to the question and stop listening.
    void completeRegionFocus(const QByteArray& imageData) { emit regionFocusCompletionRequested(imageData); }
    // The gesture was abandoned or its capture failed: drop the pending start and the listening.
    void abandonRegionFocus() { emit regionFocusAbandonRequested(); }

signals:
    void voiceStateChanged();
    void currentAudioPowerLevelChanged();
    void deepThinkingLabelChanged();
    void cursorColorChanged();
    void regionFocusBeginRequested();
    void regionFocusCompletionRequested(const QByteArray& imageData);
    void regionFocusAbandonRequested();

private:
    CompanionVoiceState m_voiceState = CompanionVoiceState::idle;
    qreal m_currentAudioPowerLevel = 0;
    std::optional<QString> m_deepThinkingLabel;
    YorbCursorColor m_cursorColor;
};

} // namespace kolvi
