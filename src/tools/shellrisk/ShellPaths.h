#pragma once

#include <QString>

namespace kolvi {

// What a path a command names means to the user, read from its text alone: the agent's shell
// starts in the home folder, so a relative name of a startup file is the one in the home folder.
class ShellPaths {
public:
    // A stream the risk test can't see: standard input, a descriptor or a network connection.
    static bool isStream(const QString& path);
    // A file some program runs later, unasked: shell startup files, autostart entries, user
    // services, ssh's keys and settings, a repository's hooks and settings and the editors' folders
    // of a project, this program's own settings and records, and the folders of programs.
    static bool runsLater(const QString& path);
    // A folder that holds a place that runs later (the home folder, ~/.config) or a repository's own
    // folder: files written into it under names the line doesn't show may be such a place's.
    static bool holdsRunsLater(const QString& folder);
    // The same of a path read only as the home folder's own, named under it or relative to it: where a
    // copy lands under its source's name, ~/.zshrc runs later and ~/dotfiles/.zshrc does not.
    static bool reachesRunsLaterFromHome(const QString& path);
    // A temporary folder or a file in one.
    static bool isTemporary(const QString& path);
    // A file or store that holds the user's credentials: private keys, keyrings, password stores,
    // browsers' saved logins and the tokens of cloud and package-registry tools.
    static bool holdsSecrets(const QString& path);
    // The home folder, or a hidden place in it: where programs keep their settings and what signs
    // them in. A relative name that begins with a dot is the home's, as the agent's shell starts there.
    static bool keepsSettings(const QString& path);
    // The home folder itself, or a folder it lies in.
    static bool isHomeFolder(const QString& path);
    // That, or a pattern of every entry of the home folder ("~/*", "~/.*").
    static bool coversHome(const QString& path);
    // One spelling of each path, so that a file written under one name is known under another.
    static QString normalized(const QString& path);
};

} // namespace kolvi
