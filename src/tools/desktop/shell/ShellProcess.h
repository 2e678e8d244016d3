#pragma once

#include "platform/Clock.h"
#include "tools/desktop/posix/ChildPipe.h"
#include "tools/desktop/shell/net/ShellNet.h"
#include "tools/desktop/shell/net/ShellOutcome.h"
#include "tools/desktop/shell/net/handover/HandOvers.h"
#include "tools/shellrisk/ShellCommandRisk.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// The shell and the bounds of one command.
struct ShellSettings {
    QString program = QStringLiteral("/bin/bash");
    // The whole process group is asked to end after timeout, and killed killGrace later, whether
    // or not the shell itself has ended meanwhile.
    std::chrono::milliseconds timeout{60'000};
    std::chrono::milliseconds killGrace{3'000};
    // Bytes kept of each output stream; the rest is only counted.
    qsizetype keptBytesPerStream = qsizetype(4) * 1024 * 1024;
    // Why a command line needs the user's Allow before it runs, or nothing. Called on a worker thread.
    std::function<std::optional<QString>(const QString&)> riskTest = &ShellCommandRisk::reason;
    // What commands that run without the user's Allow run under; none: every command runs bare.
    std::shared_ptr<ShellNet> net;
    // Starts what a command under the net hands to the desktop and is found harmless.
    HandOvers::Launcher handOverLauncher = &HandOvers::launchDetached;
};

// Runs one command line in the user's login shell, in the home folder, with /dev/null as input and
// without the program's own configuration in the environment. The shell leads a process group of
// its own, so the watchdog ends everything the command started. Both streams are read while the
// command runs, so a chatty command never blocks on a full pipe; the command counts as finished
// when the shell exits, whatever background children still hold the streams.
class ShellProcess : public QObject {
    Q_OBJECT
public:
    ShellProcess(ShellSettings settings, Clock& clock, QObject* parent = nullptr);
    ~ShellProcess() override;

    // launch: the net the shell runs under, or nothing to run it bare.
    void start(const QString& command, const std::optional<ShellNetLaunch>& launch = std::nullopt);
    bool isFinished() const { return m_isFinished; }
    // Valid once finished.
    const ShellOutcome& outcome() const { return m_outcome; }

signals:
    // Emitted once, after the shell exited or failed to start; never from inside start().
    void finished();

private:
    void capture(CapturedStream& stream, const QByteArray& bytes) const;
    void drain();
    void signalGroup(int signal);
    void finish();

    ShellSettings m_settings;
    Clock& m_clock;
    QProcess m_process;
    TimerHandle m_terminate;
    ShellOutcome m_outcome;
    bool m_isFinished = false;
    // What the launcher reports on.
    ChildPipe m_status;
};

} // namespace kolvi
