/*
 * Picks the voice state by checking the flags in order of precedence; the first match decides, and
 * nothing is stored.
 */
#include "companion/state/DictationVoiceState.h"

namespace kolvi {

std::optional<DictationVoiceChange> voiceStateForDictation(CompanionVoiceState current, DictationFlags flags,
                                                           bool turnIsRunning)
{
    if (current == CompanionVoiceState::responding)
        return std::nullopt;
    if (flags.finalizingTranscript)
        return DictationVoiceChange{CompanionVoiceState::processing};
    if (flags.recordingFromShortcut || flags.recordingFromButton)
        return DictationVoiceChange{CompanionVoiceState::listening};
    if (flags.preparingToRecord)
        return DictationVoiceChange{CompanionVoiceState::processing};
    // With all flags false, a running turn gives idle with hideOverlay false; without a turn
    // hideOverlay is true.
    return DictationVoiceChange{CompanionVoiceState::idle, !turnIsRunning};
}

} // namespace kolvi
