#pragma once

#include "tools/framework/YorbToolMode.h"

#include <QJsonArray>

namespace kolvi {

// The tool definitions the model is offered in each mode, in the order they are offered.
struct AgentToolCatalogue {
    QJsonArray agentTaskTools;
    // take_screenshot, get_ui and request_user_step.
    QJsonArray walkthroughTools;

    QJsonArray forMode(YorbToolMode mode) const
    {
        return mode == YorbToolMode::agentTask ? agentTaskTools : walkthroughTools;
    }
};

} // namespace kolvi
