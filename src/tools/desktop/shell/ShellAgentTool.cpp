#include "tools/desktop/shell/ShellAgentTool.h"

#include "platform/GraphemeText.h"
#include "tools/desktop/shell/ShellCommandReport.h"
#include "tools/desktop/shell/net/HandOvers.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"
#include "tools/framework/ToolInput.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace kolvi {

namespace {

// The longest command line bash can be handed as one argument (with its terminating zero byte).
constexpr qsizetype longestCommandBytes = qsizetype{128} * 1024 - 1;

const QString outsideNetKey = QStringLiteral("outside_net_reason");

// What the user reads of the model's reason to run a command outside the net: its words, on one
// line, not so long that they push the command off the card.
QString shownReason(const QString& reason)
{
    const QString oneLine = reason.simplified();
    constexpr qsizetype longest = 300;
    return GraphemeText::count(oneLine) <= longest ? oneLine : GraphemeText::left(oneLine, longest) + QChar(0x2026);
}

AgentToolCallCheck checkCommand(const QString& command, const std::optional<QString>& outsideNetReason,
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
    const std::optional<QString> risk = riskTest(command);
    if (outsideNetReason) {
        const QString asked = QStringLiteral("The agent asks to run this outside the net, where it reaches your keys, "
                                             "keyring, start-up files and session: \u201c%1\u201d")
                                  .arg(shownReason(*outsideNetReason));
        return AgentToolCallCheck::asks(command, risk ? *risk + QLatin1Char(' ') + asked : asked);
    }
    if (risk)
        return AgentToolCallCheck::asks(command, *risk);
    return AgentToolCallCheck::runs();
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QCoro::Task<ShellOutcome> run(ShellSettings settings, Clock& clock, QString command,
                              std::optional<ShellNetLaunch> launch)
{
    const std::unique_ptr<ShellProcess, DeleteLater> process(new ShellProcess(settings, clock));
    process->start(command, launch);
    if (!process->isFinished())
        co_await qCoro(process.get(), &ShellProcess::finished);
    co_return process->outcome();
}

// The result of a command that ran under the net: a failure says how to ask for the net to be left
// off; what the net undid of it and what it handed to the desktop follow.
AgentToolExecutionResult underNetResult(const QString& toolUseID, const ShellOutcome& outcome,
                                        const ShellSettings& settings, const ShellNetLaunch& launch)
{
    AgentToolExecutionResult result = ShellCommandReport::result(toolUseID, outcome);
    if (result.isError)
        result.textContent += QStringLiteral(
            "\n\n[This command ran under the net. If it failed for what the net keeps from it (a hidden file or "
            "folder of the home, keys, keyrings, the session's services), run it again with outside_net_reason; the "
            "user is asked first.]");
    if (launch.afterCommand)
        result.textContent += launch.afterCommand();
    result.textContent += HandOvers::carryOut(launch.handOverFolder, settings.riskTest, settings.handOverLauncher);
    return result;
}

// A command whose net can't be set up, even built anew, waits for the user's Allow to run bare.
AgentToolExecutionResult withoutNet(const QString& toolUseID, const QString& command, const QString& cause)
{
    AgentToolExecutionResult result = AgentToolExecutionResult::text(
        toolUseID, QStringLiteral("The net could not be set up for this command: ") + cause, true);
    result.waitsForAllow = AgentToolCallCheck::asks(
        command,
        QStringLiteral("The net that keeps your keys and start-up files from the agent's commands could not be "
                       "set up for this one, so it runs without it only if you allow it: ")
            + cause);
    return result;
}

void removeFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
}

// Every value a suspension keeps is a named local: temporaries in an awaited expression are not
// handled safely by every compiler the program is built with.
QCoro::Task<AgentToolExecutionResult> runUnderNet(ShellSettings settings, Clock& clock, QString toolUseID,
                                                  QString command)
{
    QString cause;
    // A net that could not be set up is built anew once for the same command.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ShellNetLaunch launch = co_await settings.net->launch();
        if (launch.kind == ShellNetLaunch::Kind::unavailable) {
            cause = launch.cause;
            break;
        }
        const bool underNet = launch.kind == ShellNetLaunch::Kind::underNet;
        std::optional<ShellNetLaunch> used;
        if (underNet)
            used = launch;
        const ShellOutcome outcome = co_await run(settings, clock, command, used);
        if (!underNet) {
            QFuture<AgentToolExecutionResult> report =
                QtConcurrent::run(&ShellCommandReport::result, toolUseID, outcome);
            co_return co_await report;
        }
        const std::optional<QString> failure = settings.net->setupFailure(launch, outcome);
        if (!failure) {
            QFuture<AgentToolExecutionResult> report =
                QtConcurrent::run(&underNetResult, toolUseID, outcome, settings, launch);
            co_return co_await report;
        }
        cause = *failure;
        QFuture<void> removing = QtConcurrent::run(&removeFolder, launch.handOverFolder);
        co_await removing;
    }
    co_return withoutNet(toolUseID, command, cause);
}

class BashTool : public AgentTool {
public:
    BashTool(Clock& clock, ShellSettings settings) : m_clock(clock), m_settings(std::move(settings)) { }

    QString name() const override { return QStringLiteral("bash"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(
                   QStringLiteral("bash"),
                   QStringLiteral("Execute a bash shell command on the user's computer. Use this to:\n"
                                  "- List, move, copy, delete, or rename files and directories\n"
                                  "- Run build tools (npm, swift, python, cargo, make, etc.)\n"
                                  "- Install packages (apt, npm, pip, etc.)\n"
                                  "- Check system information or run any standard terminal command\n"
                                  "Runs in the user's home directory unless you cd elsewhere in the "
                                  "command.\n"
                                  "Commands time out after 60 seconds. stdout and stderr are both "
                                  "captured.\n"
                                  "Commands run under a net: the home is read-only but for its existing "
                                  "non-hidden folders and files, the temp folders and ~/.cache; hidden files "
                                  "and folders of the home (start-up files, settings) can't be changed; "
                                  "private keys, keyrings, saved passwords and the session's services are "
                                  "out of reach. xdg-open, xdg-email, gtk-launch, notify-send and "
                                  "systemd-run --user ... notify-send are handed to the desktop when the "
                                  "command ends. When a command needs what the net keeps from it (git push "
                                  "over ssh, a start-up file the user asked to change), give "
                                  "outside_net_reason: the user is asked first."))
            .string(QStringLiteral("command"), QStringLiteral("The complete bash command to run"))
            .string(outsideNetKey,
                    QStringLiteral("Only for a command that needs what the net keeps from it: one sentence, for the "
                                   "user, on why it must run outside the net. The user must allow it first."))
            .required({QStringLiteral("command")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    std::function<AgentToolCallCheck()> check(const QJsonObject& input) const override
    {
        const QJsonValue command = input.value(QStringLiteral("command"));
        if (!command.isString())
            return {};
        return [command = command.toString(), reason = ToolInput::nonEmptyText(input, outsideNetKey),
                riskTest = m_settings.riskTest] { return checkCommand(command, reason, riskTest); };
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

        // This tool may be gone once the command has ended: what follows holds copies.
        const ShellSettings settings = m_settings;
        Clock& clock = m_clock;
        if (context.approval == AgentToolApproval::unasked && settings.net)
            co_return co_await runUnderNet(settings, clock, context.toolUseID, *command);
        const std::optional<ShellNetLaunch> bare;
        const ShellOutcome outcome = co_await run(settings, clock, *command, bare);
        // The output may be megabytes: it is decoded and cut on a worker thread.
        QFuture<AgentToolExecutionResult> report =
            QtConcurrent::run(&ShellCommandReport::result, context.toolUseID, outcome);
        co_return co_await report;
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
