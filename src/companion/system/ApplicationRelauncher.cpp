#include "companion/system/ApplicationRelauncher.h"

#include "platform/AppConfig.h"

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
    // The configuration taken from the environment at start goes to the new instance the same way.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : AppConfig::environmentOverrides())
        environment.insert(name, value);
    QProcess shell;
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments(arguments);
    shell.setProcessEnvironment(environment);
    shell.startDetached();
    QCoreApplication::quit();
}

} // namespace kolvi
