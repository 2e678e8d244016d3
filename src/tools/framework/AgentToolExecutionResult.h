#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kolvi {

// The answer to one tool call, as the model receives it.
struct AgentToolExecutionResult {
    QString toolUseID;
    QString textContent;
    // JPEG of the screen, only for the tools that capture it.
    std::optional<QByteArray> screenshotImageData;
    // The tool failed, was refused, or its name matched no tool.
    bool isError = false;

    static AgentToolExecutionResult text(const QString& toolUseID, const QString& text, bool isError)
    {
        return {toolUseID, text, std::nullopt, isError};
    }

    friend bool operator==(const AgentToolExecutionResult&, const AgentToolExecutionResult&) = default;
};

} // namespace kolvi
