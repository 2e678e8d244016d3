/*
 * Carries a command's requests from its hand-over folder to the given launcher. carryOut takes and
 * judges them, starts those that need no question and returns the rest as Waiting; the caller then
 * puts question to the user and passes the answer to answered. Both ways end in started, which
 * launches the verdict's toRun but reports the line the command wrote. Nothing is kept here
 * between the calls: a Waiting holds what the later ones need.
 */
#include "tools/desktop/shell/net/handover/HandOvers.h"

#include "tools/desktop/shell/net/places/CommandEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kolvi {

namespace {

// Starts what a request comes to: what the model reads of it; handed: how it went out.
QString started(const HandOverRequest& request, const HandOverCheck::Verdict& verdict, const QString& handed,
                const HandOvers::Launcher& launcher)
{
    const QString line = request.commandLine();
    if (verdict.toRun.program.isEmpty())
        return QStringLiteral("\n\n[Could not start on the desktop: %1 (no such program of the system's)]").arg(line);
    if (!launcher(verdict.toRun.program, verdict.toRun.arguments, verdict.toRun.workingFolder))
        return QStringLiteral("\n\n[Could not start on the desktop: %1]").arg(line);
    return QStringLiteral("\n\n[Handed to the desktop%1, outside the net: %2]").arg(handed, line);
}

} // namespace

HandOvers::Carried HandOvers::carryOut(const QString& folder, const HandOverCheck::RiskTest& riskTest,
                                       const Launcher& launcher)
{
    const HandOverRequest::Taken taken = HandOverRequest::take(folder);
    Carried carried;
    for (const HandOverRequest& request : taken.requests) {
        HandOverCheck::Verdict verdict = HandOverCheck::judge(request, riskTest);
        // A request with a reason to ask but no program to run would be a pointless question: it
        // goes to started, which reports it without calling the launcher.
        if (verdict.reasonToAsk && !verdict.toRun.program.isEmpty())
            carried.waiting << Waiting{request, std::move(verdict)};
        else
            carried.said += started(request, verdict, {}, launcher);
    }
    // With 35 good requests left, 32 were judged above and this reports 3 more.
    if (taken.beyond > 0)
        carried.said += QStringLiteral("\n\n[Not handed to the desktop: %1 more requests. A command hands at most %2.]")
                            .arg(taken.beyond)
                            .arg(HandOverRequest::mostRequests);
    if (taken.unreadable > 0)
        carried.said += QStringLiteral("\n\n[Not handed to the desktop: %1 entries of the command's hand-over folder "
                                       "that are no request (a request is a file of at most %2 KiB, as xdg-open, "
                                       "xdg-email, gtk-launch, notify-send and systemd-run leave it).]")
                            .arg(taken.unreadable)
                            .arg(HandOverRequest::largestRequest / 1024);
    return carried;
}

AgentToolCallCheck HandOvers::question(const Waiting& waiting)
{
    const QString& folder = waiting.request.workingFolder;
    const QString line = waiting.request.commandLine();
    // A request for xdg-open a.pdf made in /tmp/x is shown as cd /tmp/x && xdg-open a.pdf, one
    // made in the home without the cd. The cd goes through commandLine too, so the folder is
    // quoted like any other word.
    const QString shown = QDir::cleanPath(folder) == QDir::cleanPath(QDir::homePath())
        ? line
        : HandOverRequest{QStringLiteral("cd"), {}, {folder}}.commandLine() + QStringLiteral(" && ") + line;
    // Needs a reasonToAsk, which carryOut makes sure of for each Waiting.
    return AgentToolCallCheck::asks(AgentToolCallCheck::commandTitle, shown,
                                    *waiting.verdict.reasonToAsk
                                        + QStringLiteral(" The agent's command handed it to the desktop, "
                                                         "where it runs as you, outside the net, only if you "
                                                         "allow it."));
}

QString HandOvers::answered(const Waiting& waiting, bool allowed, const Launcher& launcher)
{
    // Starts what was judged before the question; the request is not judged again.
    if (allowed)
        return started(waiting.request, waiting.verdict, QStringLiteral(" with the user's Allow"), launcher);
    return QStringLiteral("\n\n[Not handed to the desktop: the user did not allow %1 (%2)]")
        .arg(waiting.request.commandLine(), *waiting.verdict.reasonToAsk);
}

bool HandOvers::launchDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A folder that is gone by now would make the start fail, so the home takes its place.
    process.setWorkingDirectory(QFileInfo(workingFolder).isDir() ? workingFolder : QDir::homePath());
    process.setProcessEnvironment(CommandEnvironment::forCommands());
    // A detached program would otherwise inherit this program's own streams and keep them after
    // this call.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True says only that the program started, not how it ended.
    return process.startDetached();
}

} // namespace kolvi
