/*
 * Gives the agent a tool that runs one bash command line. check() hands back a function that
 * refuses a command that is too long, asks the user when the risk test finds a reason, or lets it
 * run. execute() then starts the process, waits for it to finish without blocking the thread, and
 * has its outcome turned into the tool's result. Whether the user was asked decides if the net is
 * used: only an unasked call gets its launcher.
 */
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

// The longest command line bash can be handed as one argument (with its terminating zero byte).
constexpr qsizetype longestCommandBytes = qsizetype{128} * 1024 - 1;

// The length is tested first, so the user is never asked about a command that would be refused
// anyway. It counts UTF-8 bytes, not characters: 70,000 characters of two bytes each make 140,000
// bytes, over the limit of 131,071.
AgentToolCallCheck checkCommand(const QString& command,
                                const std::function<std::optional<QString>(const QString&)>& riskTest)
{
    const qsizetype bytes = command.toUtf8().size();
    if (bytes > longestCommandBytes)
        return AgentToolCallCheck::refused(
            QStringLiteral("The command was not run: it is %1 bytes long, and a command line can be at most %2 "
                           "bytes. Split the work into shorter commands, or write long text to a file with "
                           "write_file first.")
                .arg(bytes)
                .arg(longestCommandBytes));
    if (const std::optional<QString> reason = riskTest(command))
        return AgentToolCallCheck::asks(command, *reason);
    return AgentToolCallCheck::runs();
}

// Leaves the deletion to the event loop, so that the object isn't destroyed while one of its own
// handlers may still be on the stack.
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

    std::function<AgentToolCallCheck()> check(const QJsonObject& input) const override
    {
        // Without a string there is nothing to judge, so no check is returned; execute() reports
        // the missing parameter.
        const QJsonValue command = input.value(QStringLiteral("command"));
        if (!command.isString())
            return {};
        // The function holds its own copies of the command and the risk test, so it doesn't need
        // the input or this tool to be alive when it is called.
        return
            [command = command.toString(), riskTest = m_settings.riskTest] { return checkCommand(command, riskTest); };
    }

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

        // This tool may be gone once the net has answered: what follows holds copies.
        const ShellSettings settings = m_settings;
        // Refers to the clock itself and not to the member, so it stays valid when the tool goes,
        // as long as the clock lives.
        Clock& clock = m_clock;
        std::optional<QStringList> launcher;
        // The launcher stays empty, and the command runs bare, when the user allowed the call,
        // when no net is set, or when the net itself answers with nothing.
        if (context.approval == AgentToolApproval::unasked && settings.net)
            launcher = co_await settings.net->launcher();
        const std::unique_ptr<ShellProcess, DeleteLater> process(new ShellProcess(settings, clock));
        process->start(*command, launcher);
        // If the process is already finished when start() returns, its signal has passed, and
        // waiting for it would never end.
        if (!process->isFinished())
            co_await qCoro(process.get(), &ShellProcess::finished);
        // The output may be megabytes: it is decoded and cut on a worker thread.
        co_return co_await QtConcurrent::run(&ShellCommandReport::result, context.toolUseID, process->outcome());
    }

private:
    // Not owned: the clock must outlive this tool and every command still running after it.
    Clock& m_clock;
    ShellSettings m_settings;
};

} // namespace

void ShellAgentTool::registerIn(AgentToolRegistry& registry, Clock& clock, ShellSettings settings)
{
    registry.add(std::make_unique<BashTool>(clock, std::move(settings)));
}

} // namespace kolvi
