#include "tools/desktop/ShellNetTest.h"

using namespace kolvi;

namespace {

// The net where the program runs as root: a command keeps no capability, so it can't take the
// hiding mounts away or reach past them.
class ShellNetRootTest : public test::ShellNetTest {
protected:
    void SetUp() override
    {
        TemporaryHome::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "runs as root only; the normal user's net is tested by test_shell_net";
        makeHome();
    }
};

TEST_F(ShellNetRootTest, ACommandRunByRootKeepsNoCapabilityAndReachesNoKey)
{
    for (const QString& command :
         {QStringLiteral("umount ~/.ssh; umount -l ~/.ssh; cat ~/.ssh/id_ed25519"),
          QStringLiteral("cat /proc/1/root$HOME/.ssh/id_ed25519 /proc/$PPID/root$HOME/.ssh/id_ed25519"),
          QStringLiteral("mount -t tmpfs none /mnt; mount --bind / /mnt && cat /mnt$HOME/.ssh/id_ed25519")}) {
        const AgentToolExecutionResult result = bash(command);
        EXPECT_FALSE(result.textContent.contains(QStringLiteral("PRIVATE"))) << result.textContent.toStdString();
    }
    EXPECT_EQ(bash("grep CapEff /proc/self/status").textContent,
              QStringLiteral("Exit code: 0\nCapEff:\t0000000000000000\n"));
    EXPECT_EQ(contents(".ssh/id_ed25519"), test::key);
}

} // namespace
