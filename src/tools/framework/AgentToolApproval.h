#pragma once

namespace kolvi {

// Whether the user allowed this very call, after its check asked them, or it runs unasked.
enum class AgentToolApproval { unasked, allowedByUser };

} // namespace kolvi
