#pragma once

#include "tools/desktop/shell/ShellProcess.h"
#include "tools/framework/AgentToolExecutionResult.h"

namespace kolvi {

// The model's view of a finished command: the exit code, then the output and the error text, each
// cut to a length the model can take.
class ShellCommandReport {
public:
    static constexpr qsizetype outputLimit = 8000;
    static constexpr qsizetype errorLimit = 2000;

    static AgentToolExecutionResult result(const QString& toolUseID, const ShellOutcome& outcome);

private:
    static QString outputText(const CapturedStream& output);
    static QString errorText(const CapturedStream& error);
};

} // namespace kolvi
