#pragma once

#include "tools/framework/AgentToolExecutionResult.h"

#include <QString>

namespace kolvi {

// Reading and writing the user's text files for the model. Blocking: callers run these off the
// GUI thread.
class FileTools {
public:
    static constexpr qsizetype textLimit = 50000;
    // Larger files are refused rather than read into memory only to be cut.
    static constexpr qint64 readLimitBytes = qint64{8} * 1024 * 1024;

    // A leading "~" or "~user" expanded; a path that is still relative is taken from the home
    // folder, where shell commands run too.
    static QString expandPath(const QString& path);

    // path is the text the model gave; the answers name it unexpanded.
    static AgentToolExecutionResult readText(const QString& toolUseID, const QString& path);
    static AgentToolExecutionResult writeText(const QString& toolUseID, const QString& path, const QString& content);

private:
    static QString homeOf(const QString& user);
};

} // namespace kolvi
