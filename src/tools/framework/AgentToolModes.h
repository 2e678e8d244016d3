#pragma once

#include "tools/framework/YorbToolMode.h"

namespace kolvi {

// How a tool stands in one mode.
enum class AgentToolUse {
    // In the mode's catalogue, and run when called.
    offered,
    // Left out of the mode's catalogue, but run when the model calls it anyway.
    answered,
    // Answered with a refusal; nothing runs.
    refused,
};

// How a tool stands in each mode.
struct AgentToolModes {
    AgentToolUse agentTask;
    AgentToolUse guidedWalkthrough;

    // Tools that change something: the user performs every action while being taught.
    static constexpr AgentToolModes acting() { return {AgentToolUse::offered, AgentToolUse::refused}; }
    // Tools that only look something up: not offered while teaching, but harmless when called.
    static constexpr AgentToolModes reading() { return {AgentToolUse::offered, AgentToolUse::answered}; }
    // Tools that teaching is made of.
    static constexpr AgentToolModes guiding() { return {AgentToolUse::offered, AgentToolUse::offered}; }

    constexpr AgentToolUse in(YorbToolMode mode) const
    {
        return mode == YorbToolMode::agentTask ? agentTask : guidedWalkthrough;
    }
};

} // namespace kolvi
