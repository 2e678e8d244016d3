#pragma once

#include "tools/framework/AgentToolApproval.h"
#include "tools/framework/AgentToolAsk.h"
#include "tools/framework/AgentToolSession.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace kolvi {

// One call of a tool as the tool receives it.
struct AgentToolContext {
    QString toolUseID;
    QJsonObject input;
    // Shared by the calls of a run; a call that suspends holds it, so it outlives the call.
    std::shared_ptr<AgentToolSession> session;
    AgentToolApproval approval = AgentToolApproval::unasked;
    AgentToolAsk ask;
};

} // namespace kolvi
