#pragma once

#include "overlay/windows/CompanionVoiceState.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kolvi {

// What the voice status pill shows for one moment of the companion and its agent: whether it is
// up, its label, its accent colour and the indicator at its trailing end.
struct VoiceStatusPillAppearance {
    enum class Indicator { none, thinkingDots, equalizerBars };

    // What the pill reads.
    struct Inputs {
        CompanionVoiceState voiceState = CompanionVoiceState::idle;
        std::optional<QString> deepThinkingLabel{};
        qreal currentAudioPowerLevel = 0;
        std::optional<QString> missionText{};
        bool isRunningAgentTask = false;
    };

    // The bars' level while an answer is spoken.
    static constexpr qreal speakingAmplitude = 0.16;

    static VoiceStatusPillAppearance of(const Inputs& inputs);

    bool isVisible = false;
    QString statusText;
    QColor accentColor;
    Indicator indicator = Indicator::none;
    // The equalizer's input level; meaningful only with the bars.
    qreal amplitude = 0;

    bool operator==(const VoiceStatusPillAppearance&) const = default;
};

} // namespace kolvi
