/*
 * Turns a line that bubblewrap wrote into text a user can act on, in two independent ways. One
 * looks for known fragments in the line and puts the matching advice before it; the other takes a
 * path out of the line and names it as the place to look at. Both quote the line itself in the
 * result, and both return it unchanged when they find nothing to add.
 */
#include "tools/desktop/shell/net/NetFailure.h"

#include "tools/desktop/posix/PathWithin.h"

#include <QDir>
#include <QRegularExpression>

#include <array>

namespace kolvi {

namespace {

struct KnownCause {
    const char* said;
    const char* means;
};

constexpr const char* noUserNamespaces =
    "this system does not let programs make user namespaces; let normal users make them (on Debian, sysctl "
    "kernel.unprivileged_userns_clone=1; on Ubuntu, an AppArmor profile for bwrap)";

// What bubblewrap says when the system keeps it from starting, and what the user can do about it.
constexpr std::array<KnownCause, 5> startCauses{{
    {"uid map", noUserNamespaces},
    {"new namespace", noUserNamespaces},
    {"No permissions to create", noUserNamespaces},
    {"mount proc",
     "a fresh /proc can't be mounted here, as inside a container that covers parts of /proc; run Kolvi "
     "outside such a container, or give the container a /proc of its own"},
    {"devpts",
     "a /dev of its own can't be made here, as inside a container without devpts; run Kolvi outside such "
     "a container"},
}};

QString home()
{
    return QDir::cleanPath(QDir::homePath());
}

// The path a line of bubblewrap's names last, as it lies outside the net.
QString placeIn(const QString& said)
{
    // A path ends at whitespace or a colon, so "Can't mkdir /newroot/srv/data: Not a directory"
    // yields "/newroot/srv/data", which the loop below shortens to "/srv/data".
    static const QRegularExpression path(QStringLiteral("(/[^\\s:]*)"));
    QString found;
    QRegularExpressionMatchIterator paths = path.globalMatch(said);
    while (paths.hasNext())
        found = paths.next().captured(1);
    for (const QLatin1StringView root : {QLatin1StringView("/newroot"), QLatin1StringView("/oldroot")}) {
        // The slash is part of the test so that a folder such as "/newrootfs" keeps its name.
        if (found.startsWith(root + QLatin1Char('/')))
            found = found.mid(root.size());
    }
    if (isWithin(found, home()))
        found = QLatin1Char('~') + found.mid(home().size());
    return found;
}

} // namespace

QString NetFailure::whyNoNet(const QString& said)
{
    // The first entry that matches wins, so the order of the table decides when a line holds
    // several fragments.
    for (const KnownCause& cause : startCauses) {
        if (said.contains(QLatin1StringView(cause.said), Qt::CaseInsensitive))
            return QStringLiteral("%1 (bubblewrap said: %2)").arg(QString::fromUtf8(cause.means), said);
    }
    return said;
}

QString NetFailure::whyNotForCommand(const QString& said)
{
    const QString place = placeIn(said);
    if (place.isEmpty() || place == u"/")
        return said;
    // Both values go in through one arg call, so a "%2" that happens to be in the path is not
    // taken for a placeholder.
    return QStringLiteral("bubblewrap could not set the net up at %1 (%2). If what is there is not what it was (a "
                          "link, a file where a folder was, a full disk), put it right or move it away, and ask "
                          "again.")
        .arg(place, said);
}

} // namespace kolvi
