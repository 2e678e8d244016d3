#include "companion/ApplicationRelauncher.h"

#include <QCoreApplication>
#include <QProcess>

namespace kolvi {

void ProcessRelauncher::relaunchApplication()
{
    // The executable and its arguments reach the shell as positional parameters, never as script text.
    const QString waitThenStart = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.1; done; exec \"$0\" \"$@\"")
                                      .arg(QCoreApplication::applicationPid());
    QStringList arguments{QStringLiteral("-c"), waitThenStart, QCoreApplication::applicationFilePath()};
    arguments += QCoreApplication::arguments().mid(1);
    QProcess::startDetached(QStringLiteral("/bin/sh"), arguments);
    QCoreApplication::quit();
}

} // namespace kolvi
