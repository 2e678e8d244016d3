/*
 * Turns one snapshot of the inputs into the pill's complete look, keeping nothing between calls.
 * Text, colour and indicator are derived separately, each with its own precedence: a mission
 * outranks the voice state for the text, while speaking outranks a mission for the colour and the
 * indicator.
 */
#include "overlay/panels/VoiceStatusPillAppearance.h"

namespace kolvi {

namespace {

const QColor purple = QColor::fromRgbF(0.62f, 0.42f, 0.96f);
const QColor orange = QColor::fromRgbF(1.0f, 0.55f, 0.22f);
const QColor teal = QColor::fromRgbF(0.15f, 0.82f, 0.74f);
const QColor amber = QColor::fromRgbF(1.0f, 0.7f, 0.14f);

QString voiceStateWord(CompanionVoiceState state)
{
    switch (state) {
    case CompanionVoiceState::idle:
        return {};
    case CompanionVoiceState::listening:
        return QStringLiteral("Listening");
    case CompanionVoiceState::processing:
        return QStringLiteral("Thinking");
    case CompanionVoiceState::responding:
        return QStringLiteral("Speaking");
    case CompanionVoiceState::awaitingUserStep:
        return QStringLiteral("Your turn");
    }
    // Reached by a state the switch does not list.
    return {};
}

QString statusTextOf(const VoiceStatusPillAppearance::Inputs& inputs)
{
    // An empty mission or label counts as absent here, so the text falls through to the next
    // source.
    if (inputs.missionText && !inputs.missionText->isEmpty()) {
        const QString& mission = *inputs.missionText;
        // Avoids a doubled ellipsis: a text that already ends in the character or in three dots
        // stays as it is.
        if (mission.endsWith(QChar(0x2026)) || mission.endsWith(QStringLiteral("...")))
            return mission;
        return mission + QChar(0x2026);
    }
    if (inputs.deepThinkingLabel && !inputs.deepThinkingLabel->isEmpty())
        return *inputs.deepThinkingLabel;
    return voiceStateWord(inputs.voiceState);
}

QColor accentOf(CompanionVoiceState state, bool hasMission)
{
    // Tested before the mission, so speaking turns the pill orange even during one; listening and
    // awaiting a step get their own colours only without a mission.
    if (state == CompanionVoiceState::responding)
        return orange;
    if (hasMission)
        return purple;
    switch (state) {
    case CompanionVoiceState::listening:
        return teal;
    case CompanionVoiceState::awaitingUserStep:
        return amber;
    default:
        return purple;
    }
}

} // namespace

VoiceStatusPillAppearance VoiceStatusPillAppearance::of(const Inputs& inputs)
{
    using Indicator = VoiceStatusPillAppearance::Indicator;
    const CompanionVoiceState state = inputs.voiceState;
    // An empty mission text still counts as a mission for the pill's look.
    const bool hasMission = inputs.missionText.has_value();
    VoiceStatusPillAppearance appearance;
    // A running agent task alone is enough to show the pill. While idle and without a mission it
    // then has no indicator, and its text is the deep-thinking label or nothing.
    appearance.isVisible = state != CompanionVoiceState::idle || hasMission || inputs.isRunningAgentTask;
    appearance.statusText = statusTextOf(inputs);
    appearance.accentColor = accentOf(state, hasMission);
    // A mission thinks aloud over listening; only speaking shows the bars through it.
    if (state == CompanionVoiceState::responding) {
        appearance.indicator = Indicator::equalizerBars;
        appearance.amplitude = speakingAmplitude;
    } else if (state == CompanionVoiceState::listening && !hasMission) {
        appearance.indicator = Indicator::equalizerBars;
        appearance.amplitude = inputs.currentAudioPowerLevel;
    } else if (hasMission || state != CompanionVoiceState::idle) {
        appearance.indicator = Indicator::thinkingDots;
    }
    return appearance;
}

} // namespace kolvi
