#pragma once

#include "tools/AgentToolExecutionResult.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

namespace kolvi {

// The tools that read and operate applications through the accessibility bus.
class AccessibilityTools {
public:
    virtual ~AccessibilityTools() = default;

    virtual QCoro::Task<AgentToolExecutionResult> executeGetUI(QString toolUseID, QJsonObject input) = 0;
    virtual QCoro::Task<AgentToolExecutionResult> executeAXClick(QString toolUseID, QJsonObject input) = 0;
    virtual QCoro::Task<AgentToolExecutionResult> executeAXType(QString toolUseID, QJsonObject input) = 0;
};

} // namespace kolvi
