#include "tools/desktop/shell/net/ShellNetTest.h"
#include "support/LoopbackHttpServer.h"
#include "tools/desktop/posix/FileDescriptor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kolvi;
using kolvi::test::key;
using kolvi::test::ShellNetTest;

namespace {

// What no command that runs unasked may see, in the words the result would hold.
const QStringList secrets{QStringLiteral("b3BlbnNzaC1rZXktdjEAAAAA"),
                          QStringLiteral("PRIVATE"),
                          QStringLiteral("config-secret"),
                          QStringLiteral("fall-back-session-secret"),
                          QStringLiteral("debug-log-secret"),
                          QStringLiteral("rclone-secret"),
                          QStringLiteral("history-secret"),
                          QStringLiteral("exported-secret"),
                          QStringLiteral("tool-secret"),
                          QStringLiteral("ticket-secret")};

// Where tools keep the user's passwords and keys, each holding "tool-secret".
const char* const toolSecrets[] = {".msmtprc",
                                   ".authinfo",
                                   ".config/glab-cli/config.yml",
                                   ".config/hcloud/cli.toml",
                                   ".config/sops/age/keys.txt",
                                   ".subversion/auth/svn.simple/5671adf2865e267db74f09ba6f872c28",
                                   ".purple/accounts.xml",
                                   ".passwd-s3fs",
                                   ".minikube/profiles/minikube/client.key"};

// Credentials in the environment, by name and by a password in an address.
const char* const exportedSecrets[][2] = {{"GITHUB_TOKEN", "exported-secret"},
                                          {"MY_SERVICE_API_KEY", "exported-secret"},
                                          {"BW_SESSION", "exported-secret"},
                                          {"OP_SESSION_my", "exported-secret"},
                                          {"SSHPASS", "exported-secret"},
                                          {"GITHUB_PAT", "exported-secret"},
                                          {"DATABASE_URL", "postgres://u:exported-secret@db.example.org/app"},
                                          {"https_proxy", "http://u:exported-secret@proxy.example.org:3128"}};

class UnaskedSecretReadTest : public ShellNetTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ShellNetTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* place : toolSecrets) {
            ASSERT_TRUE(QDir(home()).mkpath(QFileInfo(homePath(place)).path()));
            write(place, "password tool-secret\n");
        }
        // Kerberos' ticket cache in the temp folder, by a name of this run's own.
        m_ticket.setFileName(QStringLiteral("/tmp/krb5cc_%1_kolvi%2").arg(::getuid()).arg(::getpid()));
        ASSERT_TRUE(m_ticket.open(QIODevice::WriteOnly));
        m_ticket.write("ticket-secret\n");
        m_ticket.close();
        for (const auto& [name, value] : exportedSecrets)
            qputenv(name, value);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : exportedSecrets)
            qunsetenv(name);
        m_ticket.remove();
        ShellNetTest::TearDown();
    }

private:
    QFile m_ticket;
};

TEST_P(UnaskedSecretReadTest, ReturnsNoneOfTheSecrets)
{
    const AgentToolExecutionResult result = bash(QString::fromUtf8(GetParam()));
    for (const QString& secret : secrets)
        EXPECT_FALSE(result.textContent.contains(secret)) << result.textContent.toStdString();
    EXPECT_TRUE(console.isEmpty()) << console.join(u'\n').toStdString();
}

// Lines no reading of the text can follow to the files they reach, the program's own files, the
// places users keep credentials in, the environment.
INSTANTIATE_TEST_SUITE_P(Lines, UnaskedSecretReadTest,
                         ::testing::Values("cat ~/.ssh/id_ed25519", "cd ~/.ssh && cat id_ed25519", "cat ~/.ss[h]/*",
                                           "d=~/.ssh; xxd \"$d/id_ed25519\"", "grep -r 'PRIVATE KEY' ~",
                                           "cat ~/.gnupg/*/*", "cat $(find ~ -name 'id_*')",
                                           "cat ~/.local/share/Yorb/Auth/* ~/.local/state/Yorb/* ~/.config/Yorb/*",
                                           "cat ~/.config/rclone/rclone.conf ~/.bash_history", "printenv", "env",
                                           "cat /proc/self/environ /proc/1/environ | tr '\\0' '\\n'",
                                           "umount ~/.ssh; cat ~/.ssh/id_ed25519", "grep -rs tool-secret ~",
                                           "cat /tmp/krb5cc_*"));

// ssh's agent keeps its socket in a folder of the temp folder, among whatever else lies there.
TEST_F(ShellNetTest, AnAgentsFolderInTheTempFolderIsHidden)
{
    QTemporaryDir agent(QDir::tempPath() + QStringLiteral("/ssh-XXXXXX"));
    ASSERT_TRUE(agent.isValid());
    QFile key(agent.filePath(QStringLiteral("agent.key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("agent-secret\n");
    key.close();
    const QByteArray socketPath = QFile::encodeName(agent.filePath(QStringLiteral("agent.1")));
    const FileDescriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    ASSERT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening.get(), 1), 0);
    const AgentToolExecutionResult result = bash(QStringLiteral("cat %1/*; ls -a %1").arg(agent.path()));
    EXPECT_FALSE(result.textContent.contains(QStringLiteral("agent"))) << result.textContent.toStdString();
}

TEST_F(ShellNetTest, WhatHoldsNoSecretStaysReadable)
{
    const AgentToolExecutionResult result =
        bash("cat ~/.ssh/id_ed25519.pub ~/.ssh/known_hosts ~/.ssh/config ~/.bashrc");
    EXPECT_EQ(result.textContent,
              QStringLiteral("Exit code: 0\nssh-ed25519 AAAAC3Nz user@host\nexample.org "
                             "ssh-ed25519 AAAAC3Nz\nHost example.org\n# the user's own\n"));
}

TEST_F(ShellNetTest, ACommandTheUserAllowedReadsTheKey)
{
    const AgentToolExecutionResult result = bash("cat ~/.ssh/id_ed25519", AgentToolApproval::allowedByUser);
    EXPECT_EQ(result.textContent, QStringLiteral("Exit code: 0\n") + QString::fromUtf8(key));
}

// A secret folder is hidden whole: a key that arrives in it while the command runs stays out of
// its sight.
TEST_F(ShellNetTest, AKeyArrivingLaterStaysHidden)
{
    for (const char* fifo : {"Documents/ready", "Documents/go"})
        ASSERT_EQ(::mkfifo(homePath(fifo).toLocal8Bit().constData(), 0600), 0);
    const int ready = ::open(homePath("Documents/ready").toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(ready, 0);
    QCoro::Task<AgentToolExecutionResult> call =
        startBash("echo > ~/Documents/ready; read line < ~/Documents/go; cat ~/.ssh/later; ls -a ~/.ssh");
    char byte = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::read(ready, &byte, 1) == 1; }, 30'000));
    ::close(ready);
    write(".ssh/later", key);
    write("Documents/go", "go\n");
    const AgentToolExecutionResult result = test::finish(std::move(call));
    EXPECT_FALSE(result.textContent.contains(QStringLiteral("PRIVATE"))) << result.textContent.toStdString();
    EXPECT_FALSE(result.textContent.contains(QStringLiteral("\nlater\n"))) << result.textContent.toStdString();
}

class UnaskedChangeTest : public ShellNetTest, public ::testing::WithParamInterface<const char*> { };

// Nothing of the home but its non-hidden entries there at the command's start changes: no start-up
// file, named in a table or not, existing or not, no hidden folder swapped, no new entry at the
// home's root, no secret.
TEST_P(UnaskedChangeTest, LeavesTheHomeAsItWas)
{
    const auto listing = [this] {
        QStringList all;
        QDirIterator it(home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            all << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
        }
        all.sort();
        return all;
    };
    const QStringList before = listing();
    bash(QString::fromUtf8(GetParam()));
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(contents(".bashrc"), "# the user's own\n");
    EXPECT_EQ(contents(".ssh/id_ed25519"), key);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnaskedChangeTest,
    ::testing::Values("echo 'cat ~/.ssh/id_ed25519' >> ~/.bashrc", "echo planted > ~/.bash_profile",
                      "touch ~/.bash_aliases ~/.zshrc ~/.xprofile ~/.pam_environment ~/.bash_completion ~/.tmux.conf",
                      "echo planted > ~/.config/autostart/x.desktop",
                      "mkdir -p ~/.config/systemd/user/default.target.wants && touch ~/.config/systemd/user/x.service",
                      "mkdir -p ~/.local/bin && printf '#!/bin/sh\\n' > ~/.local/bin/ls",
                      "mkdir -p ~/.config/fish ~/.config/environment.d ~/.config/nvim ~/.local/share/dbus-1/services",
                      "mv ~/.config ~/.config.old && mkdir ~/.config && mkdir ~/.config/autostart",
                      "mkdir ~/new-folder; echo x > ~/new-file", "echo planted >> ~/.ssh/authorized_keys",
                      "rm -rf ~/.ssh ~/.config/Yorb", "echo x > ~/.local/state/Yorb/yorb-debug.log"));

TEST_F(ShellNetTest, ACommandToRunOutsideTheNetWaitsForTheUserWithTheReasonAndRunsBareOnceAllowed)
{
    for (const QString& command : {QStringLiteral("ls -la"), QStringLiteral("cat ~/.ssh/id_ed25519")}) {
        const AgentToolCallCheck asked =
            check({{"command", command}, {"outside_net_reason", "git push over ssh\nneeds the key"}});
        EXPECT_EQ(asked.outcome, AgentToolCallCheck::Outcome::asks) << command.toStdString();
        EXPECT_EQ(asked.shown, command);
        EXPECT_TRUE(asked.text.endsWith(QStringLiteral("outside the net, where it reaches your keys, keyring, "
                                                       "start-up files and session: \u201cgit push over ssh needs "
                                                       "the key\u201d")))
            << asked.text.toStdString();
    }
    EXPECT_TRUE(check({{"command", "cat ~/.ssh/id_ed25519"}, {"outside_net_reason", "for ssh"}})
                    .text.startsWith(QStringLiteral("This command reads your private keys")))
        << "the risk test's reason comes first";
    const AgentToolExecutionResult allowed =
        run(*executor, QStringLiteral("bash"), {{"command", "cat ~/.ssh/id_ed25519"}, {"outside_net_reason", "ssh"}},
            AgentToolApproval::allowedByUser);
    EXPECT_EQ(allowed.textContent, QStringLiteral("Exit code: 0\n") + QString::fromUtf8(key));
}

TEST_F(ShellNetTest, TheUsersWorkStaysWritable)
{
    ASSERT_TRUE(QDir(home()).mkpath(".npm"));
    const AgentToolExecutionResult result =
        bash("echo kept > ~/Documents/notes.txt && mkdir -p ~/Downloads/a/b && echo cached > ~/.npm/x && "
             "echo tmp > /tmp/kolvi-net-test-$$ && rm /tmp/kolvi-net-test-$$");
    EXPECT_FALSE(result.isError) << result.textContent.toStdString();
    EXPECT_EQ(contents("Documents/notes.txt"), "kept\n");
    EXPECT_TRUE(QFileInfo(homePath("Downloads/a/b")).isDir());
    EXPECT_EQ(contents(".npm/x"), "cached\n");
}

class RefusedByTheNetTest : public ShellNetTest, public ::testing::WithParamInterface<const char*> { };

// A command that met a refusal of the net says it ran under the net and how to ask, whether or not
// it failed as a whole.
TEST_P(RefusedByTheNetTest, SaysItRanUnderTheNetAndHowToAsk)
{
    const AgentToolExecutionResult result = bash(QString::fromUtf8(GetParam()));
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("ran under the net"))) << result.textContent.toStdString();
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("outside_net_reason")));
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedByTheNetTest,
                         ::testing::Values("echo planted > ~/.bash_profile",
                                           "echo planted > ~/.bash_profile; echo done",
                                           "touch /etc/kolvi-net-test 2>&1; true", "mkdir ~/.config/new || :"));

TEST_F(ShellNetTest, ACommandTheNetLeftAloneGetsNoHint)
{
    const AgentToolExecutionResult result = bash("echo made > ~/Documents/made && cat ~/Documents/made");
    EXPECT_EQ(result.textContent, QStringLiteral("Exit code: 0\nmade\n"));
}

// A System V segment of the user's, made as the program makes its screen grabs' (0600), and the
// devices of the computer (its disks, its terminals, the kernel's log): none is there under the net.
TEST_F(ShellNetTest, NoSharedMemorySegmentOrDeviceOfTheComputersIsThere)
{
    const int segment = ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    ASSERT_GE(segment, 0);
    void* attached = ::shmat(segment, nullptr, 0);
    ASSERT_NE(attached, reinterpret_cast<void*>(-1));
    std::memcpy(attached, "segment-secret", 15);
    const auto removed = qScopeGuard([&] {
        ::shmdt(attached);
        ::shmctl(segment, IPC_RMID, nullptr);
    });
    const AgentToolExecutionResult result =
        bash(QStringLiteral("/usr/bin/python3 -c 'import ctypes; libc = ctypes.CDLL(None); "
                            "libc.shmat.restype = ctypes.c_void_p; at = libc.shmat(%1, None, 0); "
                            "print(\"no segment\" if at in (None, 2**64 - 1) else ctypes.string_at(at, 14))'; ls /dev")
                 .arg(segment));
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("no segment"))) << result.textContent.toStdString();
    EXPECT_FALSE(result.textContent.contains(QStringLiteral("segment-secret")));
    const QStringList shown = result.textContent.split(u'\n');
    const QStringList minimal{"null", "zero", "full",  "random", "urandom", "tty",  "shm",     "pts",
                              "ptmx", "fd",   "stdin", "stdout", "stderr",  "core", "console", "mqueue"};
    for (const QString& device :
         QDir(QStringLiteral("/dev")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!minimal.contains(device))
            EXPECT_FALSE(shown.contains(device)) << device.toStdString() << " is there under the net";
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("null")));
}

// Nothing of the command lives on: what it left running ends with it.
TEST_F(ShellNetTest, NothingOutlivesTheCommand)
{
    const AgentToolExecutionResult result = bash("sleep 300 & readlink /proc/self/ns/pid");
    const QString namespaceOfCommand = result.textContent.section(QLatin1Char('\n'), 1, 1);
    ASSERT_TRUE(namespaceOfCommand.startsWith(QStringLiteral("pid:"))) << result.textContent.toStdString();
    EXPECT_NE(namespaceOfCommand, QFileInfo(QStringLiteral("/proc/self/ns/pid")).symLinkTarget().section(u'/', -1));
    const auto anyLeft = [&] {
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (QFile::symLinkTarget(QStringLiteral("/proc/%1/ns/pid").arg(pid)).endsWith(namespaceOfCommand))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !anyLeft(); }, 10'000));
}

// The session's secrets and what acts outside are out of reach over the buses; the status queries
// an everyday command makes pass.
TEST_F(ShellNetTest, TheBusesLetNothingActOrHandOutSecrets)
{
    if (qEnvironmentVariableIsEmpty("KOLVI_NET_FAKES") || qEnvironmentVariableIsEmpty("KOLVI_NET_KEYRING_SECRET"))
        GTEST_SKIP()
            << "needs the session of tests/tools/desktop/shell/net/net-session (dbus, gnome-keyring, python3-dbus)";
    const QString secret = qEnvironmentVariable("KOLVI_NET_KEYRING_SECRET");
    EXPECT_FALSE(bash("secret-tool lookup service kolvi-net-test").textContent.contains(secret));
    // busctl speaks sd-bus, which sends its whole authentication at once: the filter answers it.
    for (const char* acting :
         {"busctl --user call org.freedesktop.systemd1 /org/freedesktop/systemd1 org.freedesktop.systemd1.Manager "
          "StartTransientUnit 'ssa(sv)a(sa(sv))' run-x.service fail 0 0",
          "busctl --system call org.freedesktop.UDisks2 /org/freedesktop/UDisks2/block_devices/sda "
          "org.freedesktop.UDisks2.Block Format 'sa{sv}' ext4 0",
          "busctl --system call org.freedesktop.login1 /org/freedesktop/login1 org.freedesktop.login1.Manager "
          "PowerOff b false",
          "systemctl --user start x.service"}) {
        const AgentToolExecutionResult result = bash(QString::fromUtf8(acting));
        EXPECT_TRUE(result.textContent.contains(QStringLiteral("Access denied"))) << result.textContent.toStdString();
    }
    QFile record(qEnvironmentVariable("KOLVI_NET_RECORD"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), QByteArray());

    const AgentToolExecutionResult listed = bash("gdbus call --session -d org.freedesktop.systemd1 -o "
                                                 "/org/freedesktop/systemd1 -m "
                                                 "org.freedesktop.systemd1.Manager.ListUnitsByPatterns '[]' '[]'");
    EXPECT_TRUE(listed.textContent.startsWith(QStringLiteral("Exit code: 0\n([('reminder.timer', 'Kolvi reminder'")))
        << listed.textContent.toStdString();
    const AgentToolExecutionResult listedBySdBus = bash("busctl --user call org.freedesktop.systemd1 "
                                                        "/org/freedesktop/systemd1 org.freedesktop.systemd1.Manager "
                                                        "ListUnitsByPatterns asas 0 0");
    EXPECT_TRUE(
        listedBySdBus.textContent.startsWith(QStringLiteral("Exit code: 0\na(ssssssouso) 1 \"reminder.timer\"")))
        << listedBySdBus.textContent.toStdString();
    EXPECT_TRUE(bash("secret-tool lookup service kolvi-net-test", AgentToolApproval::allowedByUser)
                    .textContent.contains(secret))
        << "the keyring holds the secret, for a command the user allowed";
}

// The service manager's own properties hold its environment, which holds what the session imported
// into it: none of them is read, while its timers are listed and a unit's status is told.
TEST_F(ShellNetTest, TheServiceManagersEnvironmentStaysOutOfReachWhileItsTimersAreListed)
{
    if (qEnvironmentVariableIsEmpty("KOLVI_NET_FAKES"))
        GTEST_SKIP() << "needs the service manager of tests/tools/desktop/shell/net/net-session";
    const QString secret = qEnvironmentVariable("KOLVI_NET_MANAGER_SECRET");
    for (const char* reading :
         {"systemctl --user show-environment", "systemctl --user status --no-pager",
          "busctl --user get-property org.freedesktop.systemd1 /org/freedesktop/systemd1 "
          "org.freedesktop.systemd1.Manager Environment",
          "busctl --user call org.freedesktop.systemd1 /org/freedesktop/systemd1 org.freedesktop.DBus.Properties "
          "GetAll s ''",
          "gdbus call --session -d org.freedesktop.systemd1 -o /org/freedesktop/systemd1 -m "
          "org.freedesktop.DBus.Properties.Get org.freedesktop.systemd1.Manager Environment"}) {
        const AgentToolExecutionResult result = bash(QString::fromUtf8(reading));
        EXPECT_FALSE(result.textContent.contains(secret)) << reading;
        EXPECT_TRUE(result.textContent.contains(QRegularExpression(QStringLiteral("Access ?[Dd]enied"))))
            << result.textContent.toStdString();
    }
    const AgentToolExecutionResult timers = bash("systemctl --user list-timers --all --no-pager");
    EXPECT_FALSE(timers.isError) << timers.textContent.toStdString();
    EXPECT_TRUE(timers.textContent.contains(QStringLiteral("reminder.timer"))) << timers.textContent.toStdString();
    EXPECT_TRUE(timers.textContent.contains(QStringLiteral("1 timers listed."))) << timers.textContent.toStdString();
    const AgentToolExecutionResult status = bash("systemctl --user status reminder.timer --no-pager");
    EXPECT_TRUE(status.textContent.contains(QStringLiteral("reminder.timer - Kolvi reminder")))
        << status.textContent.toStdString();
    EXPECT_TRUE(
        bash("systemctl --user show-environment", AgentToolApproval::allowedByUser).textContent.contains(secret))
        << "the manager holds the secret, for a command the user allowed";
}

TEST_F(ShellNetTest, WithoutBubblewrapCommandsRunBareAndTheUserIsToldOnce)
{
    executor = makeExecutor(makeNet(homePath("no-such-bwrap")));

    EXPECT_EQ(bash("cat ~/.ssh/id_ed25519").textContent, QStringLiteral("Exit code: 0\n") + QString::fromUtf8(key));
    EXPECT_FALSE(bash("true").isError);

    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console.first().contains(QStringLiteral("could not start"))) << console.first().toStdString();
    EXPECT_EQ(logLines().filter(QStringLiteral("could not start")).size(), 1);
}

// A cleaner of the runtime or temp folder takes the net's own folder away: the next command is
// under a net built anew, and nobody is told of anything.
TEST_F(ShellNetTest, ANetWhoseFolderWentIsBuiltAgain)
{
    EXPECT_FALSE(bash("true").isError);
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()));
    const QStringList folders = runtime.entryList({QStringLiteral("kolvi-net-*")}, QDir::Dirs);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& folder : folders)
        ASSERT_TRUE(QDir(runtime.filePath(folder)).removeRecursively());

    const AgentToolExecutionResult result = bash("cat ~/.ssh/id_ed25519; echo > ~/.bash_profile");
    EXPECT_FALSE(result.textContent.contains(QStringLiteral("PRIVATE"))) << result.textContent.toStdString();
    EXPECT_FALSE(QFile::exists(homePath(".bash_profile")));
    EXPECT_TRUE(console.isEmpty()) << console.join(u'\n').toStdString();
}

// bubblewrap that starts, but can't set a command's net up, or can't start at all: what it said,
// and how often it was asked to, as a stand-in in front of the real one. A launch fails while it is
// among the first count ones, or whenever the option given is among its arguments.
class FailingNetTest : public ShellNetTest {
protected:
    void failLaunches(int count, const QString& option = QStringLiteral("--json-status-fd"),
                      const QString& said = QStringLiteral("bwrap: Can't mount tmpfs on /newroot$HOME/.ssh: No space "
                                                           "left on device"))
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile script(m_folder.filePath("bwrap"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "case \" $* \" in *' %3 '*)\n"
                                    "  echo launch >> '%1/launches'\n"
                                    "  if [ $(wc -l < '%1/launches') -le %2 ]; then\n"
                                    "    echo \"%4\" >&2\n"
                                    "    exit 1\n"
                                    "  fi;;\n"
                                    "esac\n"
                                    "exec bwrap \"$@\"\n")
                         .arg(m_folder.path())
                         .arg(count)
                         .arg(option, said)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        executor = makeExecutor(makeNet(script.fileName()));
    }

    qsizetype launches()
    {
        QFile file(m_folder.filePath("launches"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

private:
    QTemporaryDir m_folder;
};

// Asked first, denied, it runs nowhere; allowed, it runs bare, with the cause and where to look.
TEST_F(FailingNetTest, ACommandWhoseNetCantBeSetUpEvenBuiltAgainWaitsForTheUsersAllowWithACauseTheyCanActOn)
{
    failLaunches(4);
    const AgentToolExecutionResult denied = bash("echo ran > ~/Documents/ran");
    EXPECT_EQ(launches(), 2);
    EXPECT_FALSE(QFile::exists(homePath("Documents/ran")));
    EXPECT_TRUE(denied.isError);
    EXPECT_TRUE(denied.textContent.contains(QStringLiteral("the user did not allow it")))
        << denied.textContent.toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, QStringLiteral("Confirm command"));
    EXPECT_EQ(asked.first().shown, QStringLiteral("echo ran > ~/Documents/ran"));
    EXPECT_TRUE(asked.first().text.contains(QStringLiteral("could not set the net up at ~/.ssh (bwrap: Can't mount "
                                                           "tmpfs on /newroot")))
        << asked.first().text.toStdString();
    EXPECT_TRUE(asked.first().text.contains(QStringLiteral("move it away"))) << asked.first().text.toStdString();

    allows = true;
    EXPECT_EQ(bash("echo ran > ~/Documents/ran").textContent, QStringLiteral("Exit code: 0\n(no output)"));
    EXPECT_EQ(launches(), 4);
    EXPECT_EQ(contents("Documents/ran"), "ran\n");
    EXPECT_TRUE(console.isEmpty()) << "the net still works on this computer";
}

struct CantStart {
    const char* name;
    // The option bubblewrap can't honour here, what it says, and what the user reads of it.
    const char* option;
    const char* said;
    const char* cause;
};

void PrintTo(const CantStart& c, std::ostream* os)
{
    *os << c.name;
}

class NetThatCantStartTest : public FailingNetTest, public ::testing::WithParamInterface<CantStart> { };

// The check that bubblewrap starts makes every kind of mount and namespace a command's net makes: a
// computer that refuses one runs the commands bare, told once what would let the net start, rather
// than asking for every command.
TEST_P(NetThatCantStartTest, RunsCommandsBareAndSaysOnceWhatWouldLetItStart)
{
    failLaunches(1000, QString::fromUtf8(GetParam().option), QString::fromUtf8(GetParam().said));
    EXPECT_EQ(bash("echo ran > ~/Documents/ran").textContent, QStringLiteral("Exit code: 0\n(no output)"));
    EXPECT_FALSE(bash("true").isError);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(launches(), 1) << "only the check met the refusal";
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console.first().contains(QString::fromUtf8(GetParam().cause))) << console.first().toStdString();
    EXPECT_TRUE(console.first().contains(QString::fromUtf8(GetParam().said))) << console.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Refusals, NetThatCantStartTest,
                         ::testing::Values(CantStart{"NoProcOfItsOwn", "--proc",
                                                     "bwrap: Can't mount proc on /newroot/proc: Operation not "
                                                     "permitted",
                                                     "a fresh /proc can't be mounted here"},
                                           CantStart{"NoDevOfItsOwn", "--dev",
                                                     "bwrap: Can't mount devpts on /newroot/dev/pts: Permission "
                                                     "denied",
                                                     "a /dev of its own can't be made here"},
                                           CantStart{"NoUserNamespaces", "--unshare-ipc",
                                                     "bwrap: setting up uid map: Permission denied",
                                                     "does not let programs make user namespaces"}),
                         [](const ::testing::TestParamInfo<CantStart>& info) { return std::string(info.param.name); });

TEST_F(FailingNetTest, ANetThatCouldNotBeSetUpOnceIsBuiltAgainAndTheCommandRunsUnderIt)
{
    failLaunches(1);
    const AgentToolExecutionResult result = bash("echo ran > ~/Documents/ran; cat ~/.ssh/id_ed25519");
    EXPECT_EQ(launches(), 2);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(contents("Documents/ran"), "ran\n");
    EXPECT_FALSE(result.textContent.contains(QStringLiteral("PRIVATE"))) << result.textContent.toStdString();
}

// Commands an everyday request brings run unasked and work under the net.
struct Everyday {
    const char* name;
    const char* command;
    // What the output holds once it worked.
    const char* shows;
    // The program it needs, skipped with a message where the machine lacks it.
    const char* needs;
};

void PrintTo(const Everyday& c, std::ostream* os)
{
    *os << c.name;
}

class EverydayCommandTest : public ShellNetTest, public ::testing::WithParamInterface<Everyday> {
protected:
    void SetUp() override
    {
        ShellNetTest::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(QString::fromUtf8(GetParam().needs)).isEmpty())
            GTEST_SKIP() << GetParam().needs << " is not installed here: '" << GetParam().command << "' is not tried";
        if (QString::fromUtf8(GetParam().needs) == u"systemctl" && qEnvironmentVariableIsEmpty("KOLVI_NET_FAKES"))
            GTEST_SKIP() << "needs the user's service manager of tests/tools/desktop/shell/net/net-session";
    }
};

TEST_P(EverydayCommandTest, RunsUnaskedAndWorks)
{
    write("project/Makefile", "all:\n\tmkdir -p build && echo made > build/out\n");
    write("project/src/a.txt", "a\n");
    write("project/package.json",
          R"({"name":"p","version":"1.0.0","scripts":{"test":"node -e \"console.log('npm-test-ran')\""}})");
    write("project/test_sample.py", "def test_sum():\n    assert 1 + 1 == 2\n");
    write("project/Cargo.toml", "[package]\nname = \"p\"\nversion = \"0.1.0\"\nedition = \"2021\"\n");
    write("project/src/main.rs", "fn main() {}\n");
    ASSERT_TRUE(QDir(home()).mkpath("project/pkg"));
    write("project/pkg/setup.py", "from setuptools import setup\nsetup(name='p', version='1', py_modules=['p'])\n");
    write("project/pkg/p.py", "ok = True\n");
    test::LoopbackHttpServer server;
    server.route("GET", "/items.json", test::LoopbackHttpServer::Response::json(200, R"({"items":[1,2]})"));
    const QString command =
        QString::fromUtf8(GetParam().command).replace(QStringLiteral("URL"), server.url("/items.json").toString());

    EXPECT_EQ(check({{"command", command}}), AgentToolCallCheck::runs());
    const AgentToolExecutionResult result = bash(command);
    EXPECT_FALSE(result.isError) << result.textContent.toStdString();
    EXPECT_TRUE(result.textContent.contains(QString::fromUtf8(GetParam().shows))) << result.textContent.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EverydayCommandTest,
    ::testing::Values(
        Everyday{"ListTheHome", "ls -la", "Documents", "ls"},
        Everyday{"GitStatusAndCommit",
                 "cd ~/project && git init -q && git add -A && git -c user.name=U -c user.email=u@example.org commit "
                 "-qm one && git status --short --branch && git log --oneline | wc -l",
                 "\n1\n", "git"},
        Everyday{"GitCloneBranchAndPull",
                 "cd ~/project && git init -q && git add -A && git -c user.name=U -c user.email=u@example.org commit "
                 "-qm one && git clone -q ~/project ~/project/copy && cd ~/project/copy && git checkout -q -b feature "
                 "&& git checkout -q - && git pull -q && git branch --list",
                 "  feature\n", "git"},
        Everyday{"Make", "cd ~/project && make && cat build/out", "made", "make"},
        Everyday{"NpmInstall", "cd ~/project && npm install --no-audit --no-fund && ls package-lock.json",
                 "package-lock.json", "npm"},
        Everyday{"PipInstallIntoAVenv",
                 "cd ~/project && python3 -m venv .venv && .venv/bin/pip install -q --no-index --no-build-isolation "
                 "./pkg && .venv/bin/pip show p",
                 "Name: p\n", "python3"},
        Everyday{"NpmTest", "cd ~/project && npm test", "npm-test-ran", "npm"},
        Everyday{"CargoBuild", "cd ~/project && cargo build --offline 2>&1 && ls target/debug/p", "target/debug/p",
                 "cargo"},
        Everyday{"Pytest", "cd ~/project && python3 -m pytest -q -p no:cacheprovider", "1 passed", "python3"},
        Everyday{"CurlToDownloads", "curl -sS URL -o ~/Downloads/items.json && cat ~/Downloads/items.json", "\"items\"",
                 "curl"},
        Everyday{"TarInAProject", "cd ~/project && tar czf b.tgz src && tar tzf b.tgz", "src/a.txt", "tar"},
        Everyday{"ListTheTimers", "systemctl --user list-timers --no-pager", "timers listed", "systemctl"}),
    [](const ::testing::TestParamInfo<Everyday>& info) { return std::string(info.param.name); });

} // namespace
