#pragma once

#include "tools/framework/AgentToolExecutionResult.h"
#include "tools/framework/AgentToolSession.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace kolvi {

// The screenshot, mouse and keyboard tools. A screenshot records its scale in the session; the
// pointer actions read it.
class ScreenInputTools {
public:
    virtual ~ScreenInputTools() = default;

    virtual QCoro::Task<AgentToolExecutionResult> executeTakeScreenshot(QString toolUseID,
                                                                        std::shared_ptr<AgentToolSession> session) = 0;
    virtual QCoro::Task<AgentToolExecutionResult> executeComputer(QString toolUseID, QJsonObject input,
                                                                  std::shared_ptr<AgentToolSession> session) = 0;
};

} // namespace kolvi
