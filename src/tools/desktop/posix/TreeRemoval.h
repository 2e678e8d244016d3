#pragma once

#include <QByteArray>

namespace kolvi {

// Removes an entry and, when it is a folder, all it holds, through descriptors and without following
// a link anywhere: a link is removed as a link, whatever it leads to.
class TreeRemoval {
public:
    // The entry named name in the open folder parent; true when it is gone.
    static bool remove(int parent, const QByteArray& name);
};

} // namespace kolvi
