#pragma once

#include "tools/framework/AgentToolCallCheck.h"

#include <QCoroTask>

#include <functional>

namespace kolvi {

// A question a tool puts to the user while its call runs (a part of its work needs the user's
// Allow), on the card a call waits on before it runs: what is allowed or denied, and the warning
// with it. Resumes with true once the user allowed it; with false when they denied it, when the
// task went meanwhile or when nobody can be asked (an empty function).
using AgentToolAsk = std::function<QCoro::Task<bool>(AgentToolCallCheck question)>;

} // namespace kolvi
