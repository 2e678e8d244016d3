#pragma once

#include "speech/dictation/PoclaTranscriptionProvider.h"

#include <memory>
#include <optional>

namespace kolvi {

// An application property, trimmed; absent when missing or blank.
std::optional<QString> infoPlistString(const QString& key);

// The provider the configuration asks for: the uploaded-recording provider when
// "VoiceTranscriptionProvider" is "openai" and its key is set, else the on-device one.
std::unique_ptr<PoclaTranscriptionProvider> resolveTranscriptionProvider();

// resolveTranscriptionProvider(), announcing the choice on the console.
std::unique_ptr<PoclaTranscriptionProvider> makeTranscriptionProvider();

} // namespace kolvi
