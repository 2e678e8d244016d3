#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// Decides whether a shell command line needs the user's confirmation before it runs, and says why.
class ShellCommandRisk {
public:
    static std::optional<QString> reason(const QString& command);

    // The simple commands of a line, trimmed: the pieces between ";", "&", "|", line breaks, "(",
    // backticks and "$(". Quotes are not parsed, so a separator inside quotes also splits; that can
    // only flag more, never less.
    static QStringList simpleCommands(const QString& command);
};

} // namespace kolvi
