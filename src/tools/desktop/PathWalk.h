#pragma once

#include "tools/desktop/FileDescriptor.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace kolvi {

// A path followed one part at a time as the kernel would, each folder opened without following a
// link and each link followed by reading it, so that what is judged by its resolved path is what is
// then opened through the folder held here, whatever is swapped on the way meanwhile. A link is
// judged by where it leads, also when nothing is there yet.
class PathWalk {
public:
    // Walks an absolute path; an errno value when a part can't be followed (a loop of links, a part
    // that is no folder, no permission).
    static std::variant<PathWalk, int> walk(const QString& absolutePath);

    // The path with every link on its way followed; what doesn't exist yet as written.
    QString resolved() const;
    // The deepest folder of the path that exists, opened.
    int folder() const { return m_folder.get(); }
    // What lies below that folder: the entry's name alone when it exists, else every part still
    // missing, the entry's name last.
    const QStringList& rest() const { return m_rest; }
    bool exists() const { return m_exists; }

private:
    PathWalk() = default;

    FileDescriptor m_folder;
    QString m_folderPath;
    QStringList m_rest;
    bool m_exists = false;
};

} // namespace kolvi
