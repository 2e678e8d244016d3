#pragma once

#include <QString>

namespace kolvi {

// Removes a folder and all it holds without following a link anywhere in it: a link goes as
// itself, whatever it leads to, and a folder inside made unwritable or unreadable is opened up
// through its own entry, so nothing outside the folder is read, changed or removed. The walk holds
// one folder open at a time, so no nesting runs it out of descriptors or stack.
class FolderRemoval {
public:
    // False when something of it could not be removed; what is already gone counts as removed.
    static bool remove(const QString& path);
};

} // namespace kolvi
