#pragma once

#include "tools/shellrisk/ShellArguments.h"
#include "tools/shellrisk/ShellPrograms.h"

#include <QStringList>

namespace kolvi {

// The modes or access lists a program such as chmod, setfacl or chacl gives, and the files it gives
// them to.
class ShellModeChange {
public:
    ShellModeChange(const ShellPrograms::Program& program, const ShellArguments& parsed);

    // The home folder, or all its entries, left unreadable or closed to their owner.
    bool locksOwnerOut() const;
    // A file that holds a secret made readable to its group, to others or to another user.
    bool opensSecret() const;

private:
    QStringList m_modes;
    ShellArguments::Words m_files;
};

} // namespace kolvi
