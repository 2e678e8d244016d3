#pragma once

namespace kolvi {

// The pages the panel can show beside its rail.
enum class PanelPageId { home, memory, connections, settings, agents, skills, agentTask, capabilities, meetings };

} // namespace kolvi
