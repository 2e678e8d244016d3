#pragma once

#include "core/YorbDebugLog.h"
#include "platform/Console.h"
#include "tools/desktop/ShellNet.h"

#include <QTemporaryDir>

#include <memory>

namespace kolvi {

// The net under commands that run unasked: bubblewrap runs them with the system and the home folder
// bound as they are, but every secret place of the home (HomeProtectedPaths) that exists hidden
// behind an empty mount (an empty folder, or an empty read-only file) and every file or folder that
// runs later bound read-only. Where bubblewrap can't start (not installed, user namespaces off), it
// says so once, on the console and in the debug log, and the commands run bare.
class BubblewrapNet : public ShellNet {
public:
    explicit BubblewrapNet(YorbDebugLog& log, Console::Sink console = &Console::print,
                           QString program = QStringLiteral("bwrap"));

    QCoro::Task<std::optional<QStringList>> launcher() override;

private:
    enum class State { untried, works, fails };

    QCoro::Task<bool> works();
    void tellFailure(const QString& why);
    // The empty file bound over secret files, in a folder every sandbox hides; made again when
    // something changed it.
    std::optional<QString> emptyFile();
    // Reads the home folder: run off the GUI thread.
    static QStringList mountArguments(const QString& home, const QString& empty, const QString& emptyFolder);

    YorbDebugLog& m_log;
    Console::Sink m_console;
    QString m_program;
    State m_state = State::untried;
    std::unique_ptr<QTemporaryDir> m_emptyFolder;
};

} // namespace kolvi
