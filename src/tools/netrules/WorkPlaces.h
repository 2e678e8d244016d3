#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace kolvi {

// The places inside the user's work that a program runs what they hold from, wherever they lie, as
// the net's tables (NetTables) give them: a repository's hooks and its settings that name programs,
// the editors' task and settings folders of a project.
class WorkPlaces {
public:
    // Whether a path, as written, names such a place or lies in one: a part ".git" followed by its
    // hooks or a settings file (of a submodule's or a worktree's git folder too), or an editors'
    // folder.
    static bool runsLater(QStringView path);
    // Whether a path, as written, names a folder that holds such places: a repository's git folder,
    // or a submodule's or a worktree's git folder inside it.
    static bool holdsRunsLater(QStringView path);
    // Whether an entry of a git folder is one git runs or reads programs from.
    static bool isGitFolderEntry(QStringView name);
    // git's own test of a folder, by the entries it holds: its HEAD, and its objects or the common
    // folder they lie in (a worktree's).
    static bool isGitFolder(const std::function<bool(const char* entry)>& holds);
    static bool isEditorFolder(QStringView name);
    // Whether a setting of git's, as "git config --list" gives it (the section and the name in
    // lower case), makes git run a program.
    static bool runsProgram(const QString& key, const QString& value);
    // Whether only a value beginning with "!" makes the setting run a program.
    static bool runsOnlyShellCommands(const QString& key);
};

} // namespace kolvi
