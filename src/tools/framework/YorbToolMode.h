#pragma once

namespace kolvi {

// What the model may do in an agent turn.
enum class YorbToolMode {
    // Teaching: the user performs every action; acting tools are refused.
    guidedWalkthrough,
    // The model may act on the computer.
    agentTask,
};

} // namespace kolvi
