#include "tools/desktop/files/ProtectedFileCheck.h"

#include "tools/desktop/files/FileTools.h"
#include "tools/desktop/posix/PathWalk.h"
#include "tools/desktop/shell/net/places/NetPlaces.h"
#include "tools/shellrisk/ShellPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <unistd.h>
#include <variant>

namespace kolvi {

namespace {

// The file tools' own words: what the user allows is the reading or writing of a file, not a command.
const QString readsSecrets = QStringLiteral("This reads your private keys or saved passwords.");
const QString outsideOwnFolders =
    QStringLiteral("This writes outside the folders the agent may change without asking.");

// Where the path leads, every link followed; as written when it can't be followed (the call then
// fails by itself).
QString resolved(const QString& path)
{
    const std::variant<PathWalk, int> walk = PathWalk::walk(FileTools::expandPath(path));
    if (const auto* walked = std::get_if<PathWalk>(&walk))
        return walked->resolved();
    return QDir::cleanPath(FileTools::expandPath(path));
}

// Another process's entry in /proc: its environment, command line and memory hold what it was given.
// (The program's own entries are refused once opened, whatever led there.)
bool isOtherProcessEntry(const QString& leadsTo)
{
    static const QRegularExpression process(QStringLiteral("^/proc/(\\d+)(/|$)"));
    const QRegularExpressionMatch match = process.match(leadsTo);
    if (!match.hasMatch())
        return false;
    const QString number = match.captured(1);
    return number != QString::number(::getpid()) && !QFileInfo::exists(QStringLiteral("/proc/self/task/") + number);
}

std::optional<QString> readReason(const QString& path, const QString& leadsTo)
{
    if (NetPlaces::isHidden(leadsTo, QProcessEnvironment::systemEnvironment()) || ShellPaths::holdsSecrets(path)
        || ShellPaths::holdsSecrets(leadsTo) || isOtherProcessEntry(leadsTo))
        return readsSecrets;
    return std::nullopt;
}

// A secret place or one that runs later asks even inside a folder the net lets commands write.
std::optional<QString> writeReason(const QString& path, const QString& leadsTo)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const bool named = ShellPaths::holdsSecrets(path) || ShellPaths::runsLater(path)
        || ShellPaths::holdsSecrets(leadsTo) || ShellPaths::runsLater(leadsTo);
    if (!named && NetPlaces::isWritable(leadsTo, environment, true))
        return std::nullopt;
    return outsideOwnFolders;
}

std::optional<QString> refusal(const std::optional<QString>& reason)
{
    if (!reason)
        return std::nullopt;
    return QStringLiteral("by the time it was opened it led where the user's Allow is needed (%1) Ask again for it.")
        .arg(*reason);
}

} // namespace

std::optional<QString> ProtectedFileCheck::reasonToRead(const QString& path)
{
    return readReason(path, resolved(path));
}

std::optional<QString> ProtectedFileCheck::reasonToWrite(const QString& path)
{
    return writeReason(path, resolved(path));
}

std::optional<QString> ProtectedFileCheck::refusalToRead(const QString& path, const PathWalk& walk)
{
    return refusal(readReason(path, walk.resolved()));
}

std::optional<QString> ProtectedFileCheck::refusalToWrite(const QString& path, const PathWalk& walk)
{
    return refusal(writeReason(path, walk.resolved()));
}

} // namespace kolvi
