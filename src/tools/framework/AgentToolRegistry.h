#pragma once

#include "tools/framework/AgentTool.h"

#include <QJsonArray>

#include <memory>
#include <vector>

namespace kolvi {

// The tools the model may call, by name, in the order they are offered.
class AgentToolRegistry {
public:
    // Each name once; the order of registration is the order of the catalogues.
    void add(std::unique_ptr<AgentTool> tool);

    // None for a name no tool has.
    AgentTool* find(const QString& name) const;
    const std::vector<std::unique_ptr<AgentTool>>& tools() const { return m_tools; }

    // The definitions of the tools the mode offers, in registration order.
    QJsonArray definitions(YorbToolMode mode) const;
    // The answer to a call of a name no tool here runs.
    static AgentToolExecutionResult unknownTool(const QString& toolUseID, const QString& toolName);

    // The tool's own summary of the call; the tool's name when no tool has it.
    QString stepSummary(const QString& toolName, const QJsonObject& input) const;

private:
    std::vector<std::unique_ptr<AgentTool>> m_tools;
};

} // namespace kolvi
