#pragma once

#include "overlay/windows/CompanionVoiceState.h"

#include <optional>

namespace kolvi {

// The dictation engine's four published flags.
struct DictationFlags {
    bool recordingFromShortcut = false;
    bool recordingFromButton = false;
    bool finalizingTranscript = false;
    bool preparingToRecord = false;
};

// What a change of the dictation flags does to the voice state.
struct DictationVoiceChange {
    CompanionVoiceState state;
    // The companion went idle with no turn under way: the overlay may go after it.
    bool hideOverlay = false;

    friend bool operator==(const DictationVoiceChange&, const DictationVoiceChange&) = default;
};

// None while the answer is being spoken: dictation never interrupts it. Otherwise finalizing wins
// over recording, recording over preparing, and with nothing going on the companion is idle.
std::optional<DictationVoiceChange> voiceStateForDictation(CompanionVoiceState current, DictationFlags flags,
                                                           bool turnIsRunning);

} // namespace kolvi
