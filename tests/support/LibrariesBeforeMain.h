#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace kolvi::test {

// The shared libraries program loads before its main, as the dynamic loader lists them; empty when
// the loader didn't answer.
inline QString librariesLoadedBeforeMain(const QString& program)
{
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The dynamic loader lists what the program needs before main and stops there.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(environment);
    loader.start(program, {});
    if (!loader.waitForFinished(30'000))
        return {};
    return QString::fromLocal8Bit(loader.readAllStandardOutput());
}

} // namespace kolvi::test
