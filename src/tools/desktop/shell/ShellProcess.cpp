#include "tools/desktop/shell/ShellProcess.h"

#include "tools/desktop/shell/ProcessGroupKill.h"
#include "tools/desktop/shell/net/places/CommandEnvironment.h"
#include "tools/framework/Utf8Text.h"

#include <QDir>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace kolvi {

ShellProcess::ShellProcess(ShellSettings settings, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_clock(clock)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ShellProcess::drain);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ShellProcess::drain);
    connect(&m_process, &QProcess::finished, this, [this] {
        m_outcome.status = m_process.exitCode(); // the signal number when a signal ended the shell
        finish();
    });
    connect(&m_process, &QProcess::started, this, [this] { m_status.childStarted(); });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_status.childStarted();
        m_outcome.launchError = m_process.errorString();
        finish();
    });
}

ShellProcess::~ShellProcess()
{
    // Leaving the program with a command still running: end it and all it started, so QProcess
    // does not wait on the shell.
    if (m_process.state() != QProcess::NotRunning)
        signalGroup(SIGKILL);
}

void ShellProcess::start(const QString& command, const std::optional<ShellNetLaunch>& launch)
{
    const QStringList shell{m_settings.program, QStringLiteral("-l"), QStringLiteral("-c"), command};
    const QStringList whole = launch ? launch->launcher + shell : shell;
    m_process.setProgram(whole.first());
    m_process.setArguments(whole.mid(1));
    m_process.setWorkingDirectory(QDir::homePath());
    m_process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = CommandEnvironment::forCommands();
    for (const QString& name : launch ? launch->withoutVariables : QStringList())
        environment.remove(name);
    m_process.setProcessEnvironment(environment);
    // A session of its own: the command's processes form one group the watchdog can end, and
    // nothing in it can reach the terminal the program was started from.
    const auto ownSession = [] { ::setsid(); };
    if (!launch || launch->statusDescriptor < 0 || !m_status.attach(m_process, launch->statusDescriptor, ownSession))
        m_process.setChildProcessModifier(ownSession);

    m_terminate = m_clock.schedule(m_settings.timeout, this, [this] {
        m_outcome.timedOut = true;
        signalGroup(SIGTERM);
        // The shell may end at the request while a member that ignores it lives on: the kill
        // outlives the shell and this object.
        ProcessGroupKill::schedule(m_clock, m_settings.killGrace, static_cast<pid_t>(m_process.processId()));
    });
    m_process.start(QIODevice::ReadOnly);
}

void ShellProcess::capture(CapturedStream& stream, const QByteArray& bytes) const
{
    if (stream.isFull) {
        stream.droppedCharacters += Utf8Text::characterCount(bytes);
        return;
    }
    const qsizetype room = m_settings.keptBytesPerStream - stream.kept.size();
    if (bytes.size() <= room) {
        stream.kept.append(bytes);
        return;
    }
    stream.kept.append(bytes.constData(), room);
    stream.isFull = true;
    // A sequence cut at the limit would spoil the decoding of all that is kept.
    const qsizetype cutSequence = Utf8Text::incompleteTail(stream.kept);
    const QByteArray rest = stream.kept.right(cutSequence) + bytes.mid(room);
    stream.kept.chop(cutSequence);
    stream.droppedCharacters += Utf8Text::characterCount(rest);
}

void ShellProcess::drain()
{
    capture(m_outcome.standardOutput, m_process.readAllStandardOutput());
    capture(m_outcome.standardError, m_process.readAllStandardError());
}

void ShellProcess::signalGroup(int signal)
{
    const qint64 pid = m_process.processId();
    if (pid <= 0)
        return;
    // Before the child has made its own group, only the child itself can be reached.
    if (::kill(-static_cast<pid_t>(pid), signal) != 0)
        ::kill(static_cast<pid_t>(pid), signal);
}

void ShellProcess::finish()
{
    if (m_isFinished)
        return;
    m_isFinished = true;
    m_terminate.cancel();
    drain();
    m_outcome.launcherStatus = m_status.readAvailable();
    // Queued, so whoever waits may delete this object when it hears of the end.
    QTimer::singleShot(0, this, &ShellProcess::finished);
}

} // namespace kolvi
