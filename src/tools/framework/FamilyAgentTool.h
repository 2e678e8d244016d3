#pragma once

#include "tools/framework/AgentTool.h"

#include <memory>

namespace kolvi {

// A tool that hands its calls to a tool family (screen input, accessibility, …). A build without
// the family still offers the tool, and every call gets an error result that tells the model the
// tool is not available, so a turn goes on instead of failing.
template <typename Family> class FamilyAgentTool : public AgentTool {
public:
    explicit FamilyAgentTool(std::shared_ptr<Family> family) : m_family(std::move(family)) { }

    QCoro::Task<AgentToolExecutionResult> execute(AgentToolContext context) final
    {
        if (!m_family)
            return unavailable(std::move(context.toolUseID), name());
        return run(*m_family, std::move(context));
    }

protected:
    virtual QCoro::Task<AgentToolExecutionResult> run(Family& family, AgentToolContext context) = 0;

private:
    static QCoro::Task<AgentToolExecutionResult> unavailable(QString toolUseID, QString toolName)
    {
        co_return AgentToolExecutionResult::text(
            toolUseID, QStringLiteral("The '%1' tool is not available on this computer.").arg(toolName), true);
    }

    std::shared_ptr<Family> m_family;
};

} // namespace kolvi
