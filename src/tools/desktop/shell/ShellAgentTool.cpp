#include "tools/desktop/shell/ShellAgentTool.h"

#include "platform/GraphemeText.h"
#include "tools/desktop/posix/FolderRemoval.h"
#include "tools/desktop/shell/ShellCommandReport.h"
#include "tools/desktop/shell/net/handover/HandOvers.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"
#include "tools/framework/ToolInput.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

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
        return AgentToolCallCheck::asks(AgentToolCallCheck::commandTitle, command,
                                        risk ? *risk + QLatin1Char(' ') + asked : asked);
    }
    if (risk)
        return AgentToolCallCheck::asks(AgentToolCallCheck::commandTitle, command, *risk);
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

// Whether a command's output shows something the net refused it: a write to a read-only place, a
// call the bus filter turned down.
bool showsRefusal(const ShellOutcome& outcome)
{
    static const QByteArrayList refusals{"Read-only file system", "Permission denied", "Operation not permitted",
                                         "Access denied", "AccessDenied"};
    return std::any_of(refusals.begin(), refusals.end(), [&](const QByteArray& refusal) {
        return outcome.standardError.kept.contains(refusal) || outcome.standardOutput.kept.contains(refusal);
    });
}

// The report of a command that ran under the net: one that failed, or met a refusal of the net on
// the way, says how to ask for the net to be left off; what the net undid of it once it ended follows.
AgentToolExecutionResult underNetReport(const QString& toolUseID, const ShellOutcome& outcome,
                                        const std::function<QString()>& afterCommand)
{
    AgentToolExecutionResult result = ShellCommandReport::result(toolUseID, outcome);
    if (result.isError || showsRefusal(outcome))
        result.textContent += QStringLiteral(
            "\n\n[This command ran under the net. If any of it failed for what the net keeps from it (a hidden file "
            "or folder of the home, keys, keyrings, the session's services), run it again with outside_net_reason; "
            "the user is asked first.]");
    if (afterCommand)
        result.textContent += afterCommand();
    return result;
}

QCoro::Task<bool> askUser(AgentToolAsk ask, AgentToolCallCheck question)
{
    if (!ask)
        co_return false;
    co_return co_await ask(std::move(question));
}

// The result of a command that ran under the net, with what the net undid of it and what became of
// what it handed to the desktop: the harmless started, each other started once the user allowed it.
QCoro::Task<AgentToolExecutionResult> underNetResult(QString toolUseID, ShellOutcome outcome, ShellSettings settings,
                                                     ShellNetLaunch launch, AgentToolAsk ask)
{
    QFuture<AgentToolExecutionResult> reporting =
        QtConcurrent::run(&underNetReport, toolUseID, outcome, launch.afterCommand);
    AgentToolExecutionResult result = co_await reporting;
    QFuture<HandOvers::Carried> carrying =
        QtConcurrent::run(&HandOvers::carryOut, launch.handOverFolder, settings.riskTest, settings.handOverLauncher);
    const HandOvers::Carried carried = co_await carrying;
    result.textContent += carried.said;
    for (const HandOvers::Waiting& waiting : carried.waiting) {
        const AgentToolCallCheck question = HandOvers::question(waiting);
        const bool allowed = co_await askUser(ask, question);
        QFuture<QString> answering =
            QtConcurrent::run(&HandOvers::answered, waiting, allowed, settings.handOverLauncher);
        const QString answer = co_await answering;
        result.textContent += answer;
    }
    co_return result;
}

QCoro::Task<AgentToolExecutionResult> runBare(ShellSettings settings, Clock& clock, QString toolUseID, QString command)
{
    const std::optional<ShellNetLaunch> bare;
    const ShellOutcome outcome = co_await run(settings, clock, command, bare);
    // The output may be megabytes: it is decoded and cut on a worker thread.
    QFuture<AgentToolExecutionResult> report = QtConcurrent::run(&ShellCommandReport::result, toolUseID, outcome);
    co_return co_await report;
}

// A command whose net can't be set up, even built anew, runs bare only once the user allowed it.
QCoro::Task<AgentToolExecutionResult> withoutNet(ShellSettings settings, Clock& clock, QString toolUseID,
                                                 QString command, QString cause, AgentToolAsk ask)
{
    const AgentToolCallCheck question = AgentToolCallCheck::asks(
        AgentToolCallCheck::commandTitle, command,
        QStringLiteral("The net that keeps your keys and start-up files from the agent's commands could not be "
                       "set up for this one, so it runs without it only if you allow it: ")
            + cause);
    const bool allowed = co_await askUser(ask, question);
    if (!allowed)
        co_return AgentToolExecutionResult::text(
            toolUseID,
            QStringLiteral("The command was not run: the net could not be set up for it (%1), and the user did not "
                           "allow it to run without the net.")
                .arg(cause),
            true);
    co_return co_await runBare(settings, clock, toolUseID, command);
}

void removeFolder(const QString& folder)
{
    FolderRemoval::remove(folder);
}

// Every value a suspension keeps is a named local: temporaries in an awaited expression are not
// handled safely by every compiler the program is built with.
QCoro::Task<AgentToolExecutionResult> runUnderNet(ShellSettings settings, Clock& clock, QString toolUseID,
                                                  QString command, AgentToolAsk ask)
{
    QString cause;
    // A net that could not be set up is built anew once for the same command.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ShellNetLaunch launch = co_await settings.net->launch();
        if (launch.kind == ShellNetLaunch::Kind::unavailable) {
            cause = launch.cause;
            break;
        }
        if (launch.kind == ShellNetLaunch::Kind::bare)
            co_return co_await runBare(settings, clock, toolUseID, command);
        const std::optional<ShellNetLaunch> used = launch;
        const ShellOutcome outcome = co_await run(settings, clock, command, used);
        const std::optional<QString> failure = settings.net->setupFailure(launch, outcome);
        if (!failure)
            co_return co_await underNetResult(toolUseID, outcome, settings, launch, ask);
        cause = *failure;
        QFuture<void> removing = QtConcurrent::run(&removeFolder, launch.handOverFolder);
        co_await removing;
    }
    co_return co_await withoutNet(settings, clock, toolUseID, command, cause, ask);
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
            co_return co_await runUnderNet(settings, clock, context.toolUseID, *command, context.ask);
        co_return co_await runBare(settings, clock, context.toolUseID, *command);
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
