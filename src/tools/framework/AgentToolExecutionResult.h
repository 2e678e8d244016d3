#pragma once

#include "tools/framework/AgentToolCallCheck.h"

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
    // A call let run unasked that could not run so after all: what the user is to allow instead
    // (shown, and why). The loop then asks, and runs the call again once allowed.
    std::optional<AgentToolCallCheck> waitsForAllow;

    static AgentToolExecutionResult text(const QString& toolUseID, const QString& text, bool isError)
    {
        return {toolUseID, text, std::nullopt, isError, std::nullopt};
    }

    friend bool operator==(const AgentToolExecutionResult&, const AgentToolExecutionResult&) = default;
};

} // namespace kolvi
