#pragma once

#include "tools/framework/AgentToolExecutionResult.h"
#include "tools/framework/AgentToolSession.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace kolvi {

// The tools that read and operate applications through the accessibility bus.
class AccessibilityTools {
public:
    virtual ~AccessibilityTools() = default;

    // The session's screenshot scale puts the printed coordinates in the computer tool's space.
    virtual QCoro::Task<AgentToolExecutionResult> executeGetUI(QString toolUseID, QJsonObject input,
                                                               std::shared_ptr<AgentToolSession> session) = 0;
    virtual QCoro::Task<AgentToolExecutionResult> executeAXClick(QString toolUseID, QJsonObject input) = 0;
    virtual QCoro::Task<AgentToolExecutionResult> executeAXType(QString toolUseID, QJsonObject input) = 0;
};

} // namespace kolvi
