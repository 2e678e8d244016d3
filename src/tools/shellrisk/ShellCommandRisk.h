#pragma once

#include <QString>

#include <optional>

namespace kolvi {

// Decides whether a shell command line needs the user's confirmation before it runs, and says why.
// Every simple command of the line is read as the shell will run it (quotes removed, wrappers such
// as env, nice or sudo looked through), and what its command word names is judged. A command
// whose effect can't be read from the line (code handed to eval, a shell or an interpreter, or a
// command word that comes from a variable) needs confirmation too.
class ShellCommandRisk {
public:
    static std::optional<QString> reason(const QString& command);
};

} // namespace kolvi
