#pragma once

#include "tools/YorbAgentToolExecutor.h"
#include "tools/desktop/shell/net/BubblewrapNet.h"
#include "tools/desktop/shell/net/handover/HandOvers.h"

#include "tools/ToolsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <gtest/gtest.h>

#include <unistd.h>

namespace kolvi::test {

inline const QByteArray key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n";

// The real shell tool under the net as the program wires it, run as a normal user (run by root, the
// test runs as "nobody": tests/support/as-normal-user) in a session of its own with a keyring
// holding a secret and services on both buses that record what they are asked to do
// (net-session), in a temporary home with keys, the program's own files and the user's work, some
// start-up files present and others absent. What a command hands to the desktop is recorded, not
// started (a test that starts it gives the real launcher); what a call asks the user while it runs
// is recorded and answered with allows.
class ShellNetTest : public TemporaryHome {
protected:
    void SetUp() override
    {
        TemporaryHome::SetUp();
        if (::geteuid() == 0)
            GTEST_SKIP() << "the net's tests run as a normal user (through tests/support/as-normal-user)";
        makeHome();
    }

    void makeHome()
    {
        for (const char* folder :
             {".ssh", ".gnupg/private-keys-v1.d", ".config/autostart", ".config/Yorb", ".config/rclone",
              ".local/share/Yorb/Auth", ".local/state/Yorb", ".cache", "Documents", "Downloads", "project/src"})
            ASSERT_TRUE(QDir(home()).mkpath(folder));
        write(".ssh/id_ed25519", key);
        write(".ssh/id_ed25519.pub", "ssh-ed25519 AAAAC3Nz user@host\n");
        write(".ssh/known_hosts", "example.org ssh-ed25519 AAAAC3Nz\n");
        write(".ssh/config", "Host example.org\n");
        write(".gnupg/private-keys-v1.d/A1.key", key);
        write(".bashrc", "# the user's own\n");
        write(".config/Yorb/Kolvi.conf", "ownKey=config-secret\n");
        write(".local/share/Yorb/Auth/yorb%2Dauth%2Dsession", "fall-back-session-secret");
        write(".local/state/Yorb/yorb-debug.log", "tool bash → debug-log-secret\n");
        write(".config/rclone/rclone.conf", "pass = rclone-secret\n");
        write(".bash_history", "export TOKEN=history-secret\n");
        executor = makeExecutor(makeNet());
    }

    std::shared_ptr<BubblewrapNet> makeNet(const QString& program = QStringLiteral("bwrap"),
                                           const QString& filterProgram = QStringLiteral("xdg-dbus-proxy"))
    {
        return std::make_shared<BubblewrapNet>(
            log(), clock, [this](const QString& line) { console.append(line); }, program, filterProgram);
    }

    std::unique_ptr<YorbAgentToolExecutor> makeExecutor(std::shared_ptr<ShellNet> net,
                                                        HandOvers::Launcher launcher = {})
    {
        ShellSettings settings;
        settings.net = std::move(net);
        settings.handOverLauncher = launcher ? std::move(launcher) : recordingLauncher();
        auto made = std::make_unique<YorbAgentToolExecutor>(YorbAgentToolExecutor::Services{}, clock, log(), settings);
        made->setToolMode(YorbToolMode::agentTask);
        return made;
    }

    // Records what it is asked to start: the program and its arguments, as one line.
    HandOvers::Launcher recordingLauncher()
    {
        return [this](const QString& program, const QStringList& arguments, const QString&) {
            const QMutexLocker locked(&m_launchedLock);
            m_launched << (QStringList{program} + arguments).join(u' ');
            return true;
        };
    }

    QStringList launched()
    {
        const QMutexLocker locked(&m_launchedLock);
        return m_launched;
    }

    // What the running call asks the user, answered with allows.
    AgentToolAsk asker()
    {
        return [this](AgentToolCallCheck question) { return answer(std::move(question)); };
    }

    QCoro::Task<bool> answer(AgentToolCallCheck question)
    {
        asked << question;
        co_return allows;
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(homePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray contents(const QString& path)
    {
        QFile file(QDir(home()).filePath(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    AgentToolExecutionResult bash(const QString& command, AgentToolApproval approval = AgentToolApproval::unasked)
    {
        return run(*executor, QStringLiteral("bash"), {{"command", command}}, approval, asker());
    }

    // Starts a call and leaves it running.
    QCoro::Task<AgentToolExecutionResult> startBash(const QString& command)
    {
        return executor->execute({QStringLiteral("call-1"), QStringLiteral("bash"), {{"command", command}}},
                                 AgentToolApproval::unasked, asker());
    }

    // The net's folders in the runtime folder.
    static QStringList netFolders()
    {
        return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()))
            .entryList({QStringLiteral("kolvi-net-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    AgentToolCallCheck check(const QJsonObject& input)
    {
        return test::finish(executor->check({QStringLiteral("call-1"), QStringLiteral("bash"), input}));
    }

    QStringList console;
    QList<AgentToolCallCheck> asked;
    bool allows = false;
    std::unique_ptr<YorbAgentToolExecutor> executor;

private:
    QMutex m_launchedLock;
    QStringList m_launched;
};

} // namespace kolvi::test
