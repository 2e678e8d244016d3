#pragma once

#include "tools/desktop/shell/net/work/WorkScan.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kolvi {

// What a command under the net may have left in the places it can write that a program would run
// later outside it, and the undoing of it once the command has ended: git settings that run a
// program, hooks and editors' folders in repositories and projects (the command's own new
// repositories too), folders of programs that were missing and launchers made executable. Taken
// when the command starts, undone and told when it ends; reads and writes the file system, so it
// runs off the GUI thread.
class WorkCheck {
public:
    struct Places {
        // Where the search for repositories and editors' folders goes (WorkScan), and what it leaves out.
        QList<WorkScan::Root> roots;
        QStringList excluded;
        // Folders of programs a command could make where they are missing.
        QStringList programFolders;
        // The folder whose launchers the desktop runs.
        QString launcherFolder;
    };

    // A folder of programs that was missing: the deepest folder of its path there, and the part of
    // the path right below it, which a command would make.
    struct Missing {
        QString path;
        QString folder;
        QString first;
    };

    // earlier: the last search of the same places, whose listings of folders unchanged since are
    // taken again.
    static WorkCheck before(const Places& places, const std::shared_ptr<const WorkScan>& earlier = {});

    // What the net keeps read-only while the command runs: the hooks of the repositories, the
    // editors' folders of the projects and the launchers there now.
    QStringList readOnly() const;

    struct Undone {
        // What the model reads of it, empty when nothing was undone.
        QString told;
        // The places as the search found them after the command, for the next command's.
        std::shared_ptr<const WorkScan> scan;
    };
    // Undoes what the command left that runs later.
    Undone undo() const;

    const std::shared_ptr<const WorkScan>& scan() const { return m_scan; }

private:
    Places m_places;
    std::shared_ptr<const WorkScan> m_scan;
    QList<Missing> m_missingProgramFolders;
    QStringList m_launchers;
};

} // namespace kolvi
