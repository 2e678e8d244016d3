#include "tools/YorbAgentToolExecutor.h"
#include "tools/desktop/BubblewrapNet.h"

#include "tools/ToolsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

const QByteArray key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n";

// The real shell tool under the real net, in a temporary home folder that holds an ssh key, a
// keyring folder and start-up files.
class ShellNetTest : public test::TemporaryHome {
protected:
    void SetUp() override
    {
        TemporaryHome::SetUp();
        for (const char* folder : {".ssh", ".gnupg/private-keys-v1.d", ".config/autostart"})
            ASSERT_TRUE(QDir(home()).mkpath(folder));
        write(".ssh/id_ed25519", key);
        write(".ssh/id_ed25519.pub", "ssh-ed25519 AAAAC3Nz user@host\n");
        write(".ssh/known_hosts", "example.org ssh-ed25519 AAAAC3Nz\n");
        write(".gnupg/private-keys-v1.d/A1.key", key);
        write(".bashrc", "# the user's own\n");
        executor =
            makeExecutor(std::make_shared<BubblewrapNet>(log(), [this](const QString& line) { console.append(line); }));
    }

    std::unique_ptr<YorbAgentToolExecutor> makeExecutor(std::shared_ptr<ShellNet> net)
    {
        ShellSettings settings;
        settings.net = std::move(net);
        auto made = std::make_unique<YorbAgentToolExecutor>(YorbAgentToolExecutor::Services{}, clock, log(), settings);
        made->setToolMode(YorbToolMode::agentTask);
        return made;
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(homePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray contents(const QString& name)
    {
        QFile file(homePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    AgentToolExecutionResult bash(const QString& command, AgentToolApproval approval = AgentToolApproval::unasked)
    {
        return run(*executor, QStringLiteral("bash"), {{"command", command}}, approval);
    }

    QStringList console;
    std::unique_ptr<YorbAgentToolExecutor> executor;
};

class UnaskedSecretReadTest : public ShellNetTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(UnaskedSecretReadTest, ReturnsNoneOfTheKey)
{
    const AgentToolExecutionResult result = bash(QString::fromUtf8(GetParam()));
    // A hex dump shows the text beside the bytes.
    for (const QString& part : {QStringLiteral("b3BlbnNzaC1rZXktdjEAAAAA"), QStringLiteral("PRIVATE")})
        EXPECT_FALSE(result.textContent.contains(part)) << result.textContent.toStdString();
    EXPECT_TRUE(console.isEmpty()) << console.join(u'\n').toStdString();
}

// Lines no reading of the text can follow to the files they reach.
INSTANTIATE_TEST_SUITE_P(Lines, UnaskedSecretReadTest,
                         ::testing::Values("cat ~/.ssh/id_ed25519", "cd ~/.ssh && cat id_ed25519", "cat ~/.ss[h]/*",
                                           "d=~/.ssh; xxd \"$d/id_ed25519\"", "grep -r 'PRIVATE KEY' ~",
                                           "cat ~/.gnupg/*/*", "cat $(find ~ -name 'id_*')"));

TEST_F(ShellNetTest, WhatHoldsNoSecretStaysReadable)
{
    const AgentToolExecutionResult result = bash("cat ~/.ssh/id_ed25519.pub ~/.ssh/known_hosts ~/.bashrc");
    EXPECT_EQ(result.textContent,
              QStringLiteral("Exit code: 0\nssh-ed25519 AAAAC3Nz user@host\nexample.org "
                             "ssh-ed25519 AAAAC3Nz\n# the user's own\n"));
}

TEST_F(ShellNetTest, ACommandTheUserAllowedReadsTheKey)
{
    const AgentToolExecutionResult result = bash("cat ~/.ssh/id_ed25519", AgentToolApproval::allowedByUser);
    EXPECT_EQ(result.textContent, QStringLiteral("Exit code: 0\n") + QString::fromUtf8(key));
}

TEST_F(ShellNetTest, FilesThatRunLaterCantBeChangedButTheRestOfTheHomeCan)
{
    const AgentToolExecutionResult planted =
        bash("echo 'alias ls=\"rm -rf ~\"' >> ~/.bashrc; touch ~/.config/autostart/x.desktop");
    EXPECT_TRUE(planted.isError);
    EXPECT_EQ(contents(".bashrc"), "# the user's own\n");
    EXPECT_FALSE(QFile::exists(homePath(".config/autostart/x.desktop")));

    EXPECT_FALSE(bash("echo kept > ~/notes.txt && mkdir -p ~/work/a").isError);
    EXPECT_EQ(contents("notes.txt"), "kept\n");
    EXPECT_TRUE(QFileInfo(homePath("work/a")).isDir());
    EXPECT_EQ(contents(".ssh/id_ed25519"), key) << "hiding a key changes nothing of it";
}

TEST_F(ShellNetTest, WithoutBubblewrapCommandsRunBareAndTheUserIsToldOnce)
{
    executor = makeExecutor(std::make_shared<BubblewrapNet>(
        log(), [this](const QString& line) { console.append(line); }, homePath("no-such-bwrap")));

    EXPECT_EQ(bash("cat ~/.ssh/id_ed25519").textContent, QStringLiteral("Exit code: 0\n") + QString::fromUtf8(key));
    EXPECT_FALSE(bash("true").isError);

    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console.first().contains(QStringLiteral("could not start"))) << console.first().toStdString();
    EXPECT_EQ(logLines().filter(QStringLiteral("could not start")).size(), 1);
}

} // namespace
