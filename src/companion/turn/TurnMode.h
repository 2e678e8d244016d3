#pragma once

namespace kolvi {

// How a turn asks the model: dictation into the focused field and text improvement send one
// streamed text turn; everything else runs the agent loop.
enum class TurnMode { dictation, textImprovement, agentLoop };

} // namespace kolvi
