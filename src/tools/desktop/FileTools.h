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

    // path is the text the model gave; the answers name it unexpanded. underNetRules: the call was
    // not asked about, so it may not go where the net would keep a command from, whatever the path
    // leads to by the time it is opened; the check that let it run and the open read the same walk.
    static AgentToolExecutionResult readText(const QString& toolUseID, const QString& path, bool underNetRules);
    static AgentToolExecutionResult writeText(const QString& toolUseID, const QString& path, const QString& content,
                                              bool underNetRules);

private:
    static QString homeOf(const QString& user);
};

} // namespace kolvi
