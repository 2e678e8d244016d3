#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kolvi {

// The command search path as the user's login shell sets it for an interactive session, where
// conda, pyenv, nvm and their like put their folders first: read by running that shell once, which
// runs the user's own start-up files, and again when one of those files changed. Blocking (the
// first reading runs a shell for up to a few seconds): off the GUI thread.
class LoginShellPath {
public:
    // The folders, as the shell gives them; empty when it could not be read.
    static QStringList folders(const QProcessEnvironment& environment);

    // One reading with the given shell, without the cache.
    static QStringList read(const QString& shell, const QProcessEnvironment& environment);
    // The user's login shell, or bash where that is no shell (nologin, false).
    static QString userShell();
};

} // namespace kolvi
