#include "tools/desktop/ShellAgentTool.h"

#include "platform/GraphemeText.h"
#include "tools/desktop/ShellCommandReport.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"
#include "tools/framework/ToolInput.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>

namespace kolvi {

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

class BashTool : public AgentTool {
public:
    BashTool(Clock& clock, ShellSettings settings) : m_clock(clock), m_settings(std::move(settings)) { }

    QString name() const override { return QStringLiteral("bash"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("bash"),
                              QStringLiteral("Execute a bash shell command on the user's computer. Use this to:\n"
                                             "- List, move, copy, delete, or rename files and directories\n"
                                             "- Run build tools (npm, swift, python, cargo, make, etc.)\n"
                                             "- Install packages (apt, npm, pip, etc.)\n"
                                             "- Check system information or run any standard terminal command\n"
                                             "Runs in the user's home directory unless you cd elsewhere in the "
                                             "command.\n"
                                             "Commands time out after 60 seconds. stdout and stderr are both "
                                             "captured."))
            .string(QStringLiteral("command"), QStringLiteral("The complete bash command to run"))
            .required({QStringLiteral("command")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        return GraphemeText::left(StepSummaryText::textOr(input, QStringLiteral("command"), {}), 80);
    }

    // Cancelling the awaiting turn does not stop the command: it runs until it exits or the
    // watchdog ends it.
    QCoro::Task<AgentToolExecutionResult> execute(AgentToolContext context) override
    {
        const std::optional<QString> command = ToolInput::nonEmptyText(context.input, QStringLiteral("command"));
        if (!command)
            co_return AgentToolExecutionResult::text(context.toolUseID,
                                                     QStringLiteral("Missing required 'command' parameter."), true);

        const std::unique_ptr<ShellProcess, DeleteLater> process(new ShellProcess(m_settings, m_clock));
        process->start(*command);
        if (!process->isFinished())
            co_await qCoro(process.get(), &ShellProcess::finished);
        // The output may be megabytes: it is decoded and cut on a worker thread.
        co_return co_await QtConcurrent::run(&ShellCommandReport::result, context.toolUseID, process->outcome());
    }

private:
    Clock& m_clock;
    ShellSettings m_settings;
};

} // namespace

void ShellAgentTool::registerIn(AgentToolRegistry& registry, Clock& clock, ShellSettings settings)
{
    registry.add(std::make_unique<BashTool>(clock, std::move(settings)));
}

} // namespace kolvi
