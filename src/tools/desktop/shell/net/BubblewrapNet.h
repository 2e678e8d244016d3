#pragma once

#include "core/YorbDebugLog.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "tools/desktop/shell/net/ShellNet.h"
#include "tools/desktop/shell/net/work/WorkScan.h"

#include <QPromise>

#include <atomic>
#include <memory>

namespace kolvi {

// The net under commands that run unasked: bubblewrap runs each in the net NetMounts describes, as
// the home folder is when it starts. The net's own folder (the empty file, the stand-ins that hand
// requests to the desktop, the bus filter's sockets) lies in the session's runtime folder, or the
// temp folder without one; whatever of it goes missing is made again, and a net that could not be
// set up for a command is built anew for the next, while a command still running keeps the one it
// runs under. One launch builds at a time. Only where bubblewrap can't start at all (not installed,
// user namespaces off, no /proc of its own: the check runs every kind of mount a command's net
// makes) do commands run bare, said once on the console and in the debug log with what would let
// it start; without the bus filter commands reach no bus, said once too.
class BubblewrapNet : public ShellNet {
public:
    BubblewrapNet(YorbDebugLog& log, Clock& clock, Console::Sink console = &Console::print,
                  QString program = QStringLiteral("bwrap"), QString filterProgram = QStringLiteral("xdg-dbus-proxy"));
    ~BubblewrapNet() override;

    // The last search of the places commands may write for what runs later, shared with the work off
    // the GUI thread that searches them before and after each command.
    using LatestScan = std::atomic<std::shared_ptr<const WorkScan>>;

    QCoro::Task<ShellNetLaunch> launch() override;
    std::optional<QString> setupFailure(const ShellNetLaunch& launch, const ShellOutcome& outcome) override;

private:
    enum class State { untried, works, fails };
    // The net's folder and its filter, shared with the commands under them.
    struct Built;

    QCoro::Task<ShellNetLaunch> launchNow();
    QCoro::Task<bool> works();
    void tell(const QString& why);
    // Builds what is missing of the net's own folder and its filter; the cause when it can't.
    QCoro::Task<std::optional<QString>> build();
    bool isWhole() const;

    YorbDebugLog& m_log;
    Clock& m_clock;
    Console::Sink m_console;
    QString m_program;
    QString m_filterProgram;
    State m_state = State::untried;
    bool m_toldNoFilter = false;
    // Set when a command's net could not be set up: the next is built from nothing.
    bool m_broken = false;
    std::shared_ptr<Built> m_built;
    // Set while a launch runs: the next waits for it to finish.
    std::shared_ptr<QPromise<void>> m_launching;
    std::shared_ptr<LatestScan> m_latestScan = std::make_shared<LatestScan>();
};

} // namespace kolvi
