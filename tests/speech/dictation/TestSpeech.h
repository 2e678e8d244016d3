#pragma once

#include "speech/dictation/AudioBuffer.h"

#include <QString>
#include <optional>

namespace kolvi::test {

// Spoken text made at run time: flite's "rms" voice, converted by sox to 16 kHz mono 16-bit.
// Absent (with why in error) when the tools are missing or fail.
std::optional<AudioBuffer> makeTestSpeech(const QString& text, const QString& folder, QString* error);

} // namespace kolvi::test
