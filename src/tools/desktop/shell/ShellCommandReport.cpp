/*
 * Turns a finished command into the text the model reads, flagged as an error when the command
 * could not start or exited with a non-zero status.
 */
#include "tools/desktop/shell/ShellCommandReport.h"

#include "platform/GraphemeText.h"
#include "tools/framework/Utf8Text.h"

namespace kolvi {

QString ShellCommandReport::outputText(const CapturedStream& output)
{
    const QString text = Utf8Text::decode(output.kept).value_or(QString::fromLatin1(output.kept));
    // Characters dropped during capture count towards the total: 9000 kept and 500 dropped are
    // reported as 9500, with the first 8000 shown.
    const qint64 total = GraphemeText::count(text) + output.droppedCharacters;
    if (total <= outputLimit && output.droppedCharacters == 0)
        return text;
    return GraphemeText::left(text, outputLimit) + QStringLiteral("\n\n[output truncated — %1 chars total]").arg(total);
}

QString ShellCommandReport::errorText(const CapturedStream& error)
{
    // Error text that doesn't decode as UTF-8 is left out whole, while standard output falls back
    // to Latin-1.
    const std::optional<QString> text = Utf8Text::decode(error.kept);
    if (!text)
        return {};
    if (GraphemeText::count(*text) <= errorLimit && error.droppedCharacters == 0)
        return *text;
    return GraphemeText::left(*text, errorLimit) + QStringLiteral("\n[truncated]");
}

AgentToolExecutionResult ShellCommandReport::result(const QString& toolUseID, const ShellOutcome& outcome)
{
    if (outcome.launchError)
        return AgentToolExecutionResult::text(toolUseID,
                                              QStringLiteral("Failed to start command: ") + *outcome.launchError, true);
    QString combined = outputText(outcome.standardOutput);
    const QString error = errorText(outcome.standardError);
    // The "stderr: " prefix only separates the two streams, so error text standing alone goes
    // without it.
    if (!error.isEmpty())
        combined += combined.isEmpty() ? error : QStringLiteral("\nstderr: ") + error;
    const QString body = combined.trimmed().isEmpty() ? QStringLiteral("(no output)") : combined;
    return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Exit code: %1\n").arg(outcome.status) + body,
                                          outcome.status != 0);
}

} // namespace kolvi
