#pragma once

#include <QString>

namespace kolvi {

// Where the companion is in a spoken turn; the panel, the voice status pill and the overlay follow it.
enum class CompanionVoiceState { idle, listening, processing, responding, awaitingUserStep };

inline QString voiceStateName(CompanionVoiceState state)
{
    switch (state) {
    case CompanionVoiceState::idle:
        return QStringLiteral("idle");
    case CompanionVoiceState::listening:
        return QStringLiteral("listening");
    case CompanionVoiceState::processing:
        return QStringLiteral("processing");
    case CompanionVoiceState::responding:
        return QStringLiteral("responding");
    case CompanionVoiceState::awaitingUserStep:
        return QStringLiteral("awaitingUserStep");
    }
    return {};
}

} // namespace kolvi
