#pragma once

#include <QString>
#include <QStringList>

namespace kolvi {

// What the small programs handed to awk and sed do beyond reading and printing text.
class ShellInlineCode {
public:
    // system(), a pipe to or from a command, an output redirection or a loaded extension.
    static bool awkReachesOutside(const QString& program);
    // Its first rule prints only the lines a pattern on them picks (/firefox/, $1 == "x"), not every
    // line or all but the first few (NR > 1).
    static bool awkPicksLines(const QString& program);

    struct SedEffects {
        bool runsCommands = false; // the e command or the e flag of s
        QStringList writes; // the files of w and W commands and of the w flag of s
    };
    static SedEffects sed(const QString& script);
};

} // namespace kolvi
