/*
 * Starts the requests left in a folder, or tells why not, and gathers the outcomes into one text.
 * The check comes before the launcher, and a refused request doesn't stop those after it. Without
 * requests the text stays empty.
 */
#include "tools/desktop/HandOvers.h"

#include "tools/desktop/HandOverRequest.h"
#include "tools/desktop/ShellProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kolvi {

QString HandOvers::carryOut(const QString& folder, const HandOverCheck::RiskTest& riskTest, const Launcher& launcher)
{
    QString said;
    for (const HandOverRequest& request : HandOverRequest::take(folder)) {
        const QString line = request.commandLine();
        if (const std::optional<QString> reason = HandOverCheck::reasonToAsk(request, riskTest)) {
            // Both texts go in with one arg() call, so a %2 inside the command line isn't taken
            // for the reason's place.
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
    return said;
}

bool HandOvers::launchDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Starting in a missing folder would fail, so home stands in for it.
    process.setWorkingDirectory(QFileInfo(workingFolder).isDir() ? workingFolder : QDir::homePath());
    process.setProcessEnvironment(ShellProcess::commandEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True means the program started, not that it succeeded: nothing waits for its end.
    return process.startDetached();
}

} // namespace kolvi
