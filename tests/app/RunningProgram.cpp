/*
 * Starts a program as a child process in its own set of user directories and turns what it prints
 * into evidence for a test. Each read drains the process into one of two growing buffers, so
 * callers get the whole text every time. The error text is filtered for library misuse, and the
 * destructor applies that filter once the process has been told to end.
 */
#include "RunningProgram.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace kolvi::test {

QProcessEnvironment freshUserEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each variable gets a folder of its own name, so XDG_CONFIG_HOME ends in /XDG_CONFIG_HOME
    // under home. Only paths are stored, so home must outlive the program.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(name), home.path() + QLatin1Char('/') + QLatin1String(name));
    const QString runtime = home.path() + QStringLiteral("/XDG_RUNTIME_DIR");
    QDir().mkpath(runtime);
    // The runtime directory must be private to its owner; under umask 022 mkpath alone would leave
    // it 0755 instead of 0700.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return environment;
}

RunningProgram::RunningProgram(const QString& program, const QProcessEnvironment& environment,
                               const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment marked = environment;
    // Qt reads this variable in the child, and criticalMessages() relies on the resulting line
    // starts.
    marked.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                  QLatin1String(toolkitMessageMark) + QStringLiteral("%{type}: %{message}"));
    m_process.setProcessEnvironment(marked);
    m_startedAt = std::chrono::steady_clock::now();
    m_process.start(program, arguments);
    m_process.waitForStarted(10'000);
}

RunningProgram::~RunningProgram()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10'000))
        m_process.kill();
    // Reaps a killed process too, so the check below reads the error stream up to its end.
    m_process.waitForFinished(5000);
    // What it said while ending counts too: a thread's teardown is where a misuse often shows.
    if (const QStringList criticals = criticalMessages(); !criticals.isEmpty())
        ADD_FAILURE() << "the program's error stream holds " << criticals.size() << " critical messages, the first:\n"
                      << criticals.mid(0, 10).join(QLatin1Char('\n')).toStdString();
}

QStringList RunningProgram::criticalMessages()
{
    // GLib's own log lines read "(kolvi:123): GLib-CRITICAL **: …", with or without a domain.
    static const QRegularExpression glib(QStringLiteral("(^|[-: ])(CRITICAL|ERROR) \\*\\*"));
    const QString mark = QLatin1String(toolkitMessageMark);
    const QString replyFailedTwice =
        mark + QStringLiteral("warning: QNetworkReplyImplPrivate::error: Internal problem");
    QStringList criticals;
    for (const QString& line : errorOutput().split(QLatin1Char('\n'))) {
        // Qt's marks count only at the start of a line, so a message of several lines is listed by
        // its first.
        if (line.startsWith(mark + QStringLiteral("critical:")) || line.startsWith(mark + QStringLiteral("fatal:"))
            || line.startsWith(replyFailedTwice) || line.contains(glib))
            criticals.append(line);
    }
    return criticals;
}

QString RunningProgram::output()
{
    // Bytes are kept and decoded together, so a UTF-8 character split between two reads still
    // comes out whole.
    m_output += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_output);
}

QString RunningProgram::errorOutput()
{
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

// The offset counts QString characters, not bytes: pass an earlier output().size() to ignore older
// text.
bool RunningProgram::waitForOutput(const QString& text, int timeoutMs, qsizetype from)
{
    return QTest::qWaitFor([&] { return output().indexOf(text, from) >= 0; }, timeoutMs);
}

QString RunningProgram::threadStacks() const
{
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    // gdb pauses the program while attached and lets it go on when the batch ends.
    debugger.start(QStringLiteral("gdb"),
                   {QStringLiteral("-p"), QString::number(processId()), QStringLiteral("-batch"), QStringLiteral("-ex"),
                    QStringLiteral("thread apply all bt")});
    if (!debugger.waitForFinished(120'000))
        return QStringLiteral("(no thread stacks: gdb did not run or finish: %1)").arg(debugger.errorString());
    return QString::fromLocal8Bit(debugger.readAll());
}

QString RunningProgram::state()
{
    if (isRunning())
        return QStringLiteral("The program still runs; its threads:\n") + threadStacks();
    // The exit code means something only after a normal exit, so a crash is told apart first.
    const QString ending = m_process.exitStatus() == QProcess::CrashExit
        ? QStringLiteral("The program crashed")
        : QStringLiteral("The program ended with exit code %1").arg(m_process.exitCode());
    const qsizetype tail = 4000;
    return ending + QStringLiteral("; the last of its error stream:\n") + errorOutput().right(tail);
}

} // namespace kolvi::test
