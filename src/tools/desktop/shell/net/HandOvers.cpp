/*
 * Deals with the requests a command left in its hand-over folder. carryOut() puts each through the
 * risk check, starts those that need no Allow through the launcher, and gathers what became of
 * them in one text. launchDetached() is the launcher ShellSettings names by default.
 */
#include "tools/desktop/shell/net/HandOvers.h"

#include "tools/desktop/shell/net/CommandEnvironment.h"
#include "tools/desktop/shell/net/HandOverRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kolvi {

QString HandOvers::carryOut(const QString& folder, const HandOverCheck::RiskTest& riskTest, const Launcher& launcher)
{
    const HandOverRequest::Taken taken = HandOverRequest::take(folder);
    QString said;
    for (const HandOverRequest& request : taken.requests) {
        const QString line = request.commandLine();
        // A reason to ask settles the request: the launcher is not called for it.
        if (const std::optional<QString> reason = HandOverCheck::reasonToAsk(request, riskTest)) {
            // Both values go in through one arg() call, so a "%2" within the command line is not
            // taken for a place marker.
            said +=
                QStringLiteral("\n\n[Not handed to the desktop: %1 needs the user's Allow (%2) To run it, call bash "
                               "again with that command alone and outside_net_reason.]")
                    .arg(line, *reason);
        } else if (launcher(request.program, request.arguments, request.workingFolder)) {
            said += QStringLiteral("\n\n[Handed to the desktop, outside the net: %1]").arg(line);
        } else {
            said += QStringLiteral("\n\n[Could not start on the desktop: %1]").arg(line);
        }
    }
    if (taken.beyond > 0)
        said += QStringLiteral("\n\n[Not handed to the desktop: %1 more requests. A command hands at most %2.]")
                    .arg(taken.beyond)
                    .arg(HandOverRequest::mostRequests);
    // largestRequest is in bytes: 65536 would be told as 64 KiB.
    if (taken.unreadable > 0)
        said += QStringLiteral("\n\n[Not handed to the desktop: %1 entries of the command's hand-over folder that "
                               "are no request (a request is a file of at most %2 KiB, as xdg-open, xdg-email, "
                               "gtk-launch, notify-send and systemd-run leave it).]")
                    .arg(taken.unreadable)
                    .arg(HandOverRequest::largestRequest / 1024);
    return said;
}

bool HandOvers::launchDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The command may have removed its working folder by now; the home folder then takes its
    // place.
    process.setWorkingDirectory(QFileInfo(workingFolder).isDir() ? workingFolder : QDir::homePath());
    process.setProcessEnvironment(CommandEnvironment::forCommands());
    // A detached process would otherwise inherit this program's own streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True says only that the program started, not how it ends.
    return process.startDetached();
}

} // namespace kolvi
