#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace kolvi {

// What a program runs later from the places a command may write, found by a bounded search: the
// repositories' git folders, with their settings files and hooks as they are, and the editors'
// folders of projects (WorkPlaces). The search goes breadth first from the given folders, each in
// turn so that a large one leaves the others their share, into real folders only, never into hidden
// ones but a git folder's submodules and worktrees, nor into node_modules, as deep as each root
// allows and a few thousand folders in all. Reads the file system: off the GUI thread.
class WorkScan {
public:
    // What identifies an entry, and tells whether it changed: a change can't set its change time back.
    struct EntryState {
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        qint64 size = 0;
        qint64 changed = 0; // nanoseconds
        friend bool operator==(const EntryState&, const EntryState&) = default;
    };

    // A git settings file as git would read it: its bytes, through a link when it is one.
    struct SettingsFile {
        bool exists = false;
        bool isLink = false;
        QByteArray bytes;
        friend bool operator==(const SettingsFile&, const SettingsFile&) = default;
    };

    struct GitFolder {
        QString path;
        EntryState state;
        // The folder whose ".git" it is; empty for a bare repository, a submodule's or a worktree's.
        QString worktree;
        // By name (WorkPlaces' git folder entries but the hooks).
        QMap<QString, SettingsFile> settings;
        std::optional<EntryState> hooksFolder;
        // The hooks folder's entries but git's inert samples.
        QMap<QString, EntryState> hooks;
    };

    struct EditorFolder {
        QString path;
        EntryState state;
    };

    // A folder the search starts from, and how many levels below it it looks into.
    struct Root {
        QString path;
        int deepest = 0;
    };

    // excluded: folders left out with all they hold (the home where it lies in a temp folder). earlier: a search of the
    // same places before, whose listing of a folder is taken again while the folder is as it was then (the kernel
    // changes a folder's change time, links and size with every entry made, removed or renamed in it); a git folder's
    // settings and hooks, and where a ".git" file leads, are read every time.
    static WorkScan of(const QList<Root>& roots, const QStringList& excluded, const WorkScan* earlier = nullptr);

    const QList<GitFolder>& gitFolders() const { return m_gitFolders; }
    const QList<EditorFolder>& editorFolders() const { return m_editorFolders; }
    const GitFolder* gitFolder(const EntryState& state) const;

    // The state of an entry, without following a link; nothing when it isn't there.
    static std::optional<EntryState> stateOf(int folder, const QByteArray& name);
    static SettingsFile settingsFile(int folder, const QByteArray& name);

    // An entry of a folder as listed: its name and its kind (dirent's d_type).
    struct Entry {
        QByteArray name;
        unsigned char type = 0;
    };

private:
    class Search;

    // A folder as it was listed: what tells whether it changed since, and its entries.
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 changed = 0;
        qint64 modified = 0;
        qint64 links = 0;
        qint64 size = 0;
        std::vector<Entry> entries;
        bool isSameFolderAs(const Listing& other) const
        {
            return device == other.device && inode == other.inode && changed == other.changed
                && modified == other.modified && links == other.links && size == other.size;
        }
    };

    QList<GitFolder> m_gitFolders;
    QList<EditorFolder> m_editorFolders;
    QHash<QString, Listing> m_listings;
};

} // namespace kolvi
