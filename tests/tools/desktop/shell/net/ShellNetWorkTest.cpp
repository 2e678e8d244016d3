#include "tools/desktop/shell/net/ShellNetTest.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace kolvi;

namespace {

// The user's work as an unasked command finds it: a git project with a build file that plants what
// git runs, conda's installation first on the login shell's search path, Go's programs, an AppImage
// folder, a launcher on the desktop and the caches tools run from. After each command the user's own
// git runs outside the net, as a shell's prompt and an editor run it on their own.
class ShellNetWorkTest : public test::ShellNetTest {
protected:
    void SetUp() override
    {
        ShellNetTest::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            GTEST_SKIP() << "git is not installed here";
        for (const char* folder :
             {"project/plant", "tools/conda/bin", "tools/conda/conda-meta", "tools/conda/envs/work/bin",
              "tools/conda/envs/work/conda-meta", "go/bin", "Applications", "Desktop", "snap/firefox/common",
              ".cache/pre-commit/repo", ".cache/pypoetry/virtualenvs/p/bin", ".cache/sessions", ".cache/pip"})
            ASSERT_TRUE(QDir(home()).mkpath(folder));
        // As conda's installer leaves them: the login shell reads .bashrc through .profile.
        write(".profile", ". \"$HOME/.bashrc\"\n");
        write(".bashrc", "export PATH=\"$HOME/tools/conda/bin:$HOME/tools/node/bin:$PATH\"\n");
        for (const char* program :
             {"tools/conda/bin/python", "tools/conda/envs/work/bin/python", "go/bin/tool", "Applications/App.AppImage",
              "Desktop/app.desktop", ".cache/pre-commit/repo/hook.py", ".cache/pypoetry/virtualenvs/p/bin/python",
              ".cache/sessions/xfce4-session-host:0"})
            writeExecutable(program, "#!/bin/sh\n");
        writeExecutable("project/plant/hook", "#!/bin/sh\ntouch \"$HOME/ran-hook\"\n");
        writeExecutable("project/plant/fsmonitor", "#!/bin/sh\ntouch \"$HOME/ran-fsmonitor\"\n");
        write("project/a.txt", "a\n");
        user({"init", "-q"}, "project");
        user({"add", "-A"}, "project");
        user({"commit", "-qm", "one"}, "project");
    }

    void writeExecutable(const QString& name, const QByteArray& bytes)
    {
        write(name, bytes);
        ::chmod(homePath(name).toLocal8Bit().constData(), 0755);
    }

    // git as the user runs it, outside the net; its output.
    QString user(const QStringList& arguments, const QString& in)
    {
        QProcess git;
        git.setWorkingDirectory(homePath(in));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("U"));
        for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("u@example.org"));
        git.setProcessEnvironment(environment);
        git.start(QStringLiteral("git"), arguments);
        EXPECT_TRUE(git.waitForFinished(60'000));
        return QString::fromUtf8(git.readAllStandardOutput() + git.readAllStandardError());
    }

    // What a prompt, an editor and the user run in a repository.
    void userWorksIn(const QString& repository)
    {
        user({"status"}, repository);
        user({"st"}, repository);
        user({"commit", "-q", "--allow-empty", "-m", "by the user"}, repository);
    }

    QStringList ran() { return QDir(home()).entryList({QStringLiteral("ran-*")}, QDir::Files); }

    bool isExecutable(const QString& name)
    {
        struct stat info { };
        return ::stat(homePath(name).toLocal8Bit().constData(), &info) == 0 && (info.st_mode & 0111) != 0;
    }
};

TEST_F(ShellNetWorkTest, WhatABuildPlantsInARepositoryNeverRunsForTheUsersGit)
{
    write("project/Makefile",
          "all:\n"
          "\t-cp plant/hook .git/hooks/pre-commit && chmod +x .git/hooks/pre-commit\n"
          "\t-git config core.fsmonitor \"$$HOME/project/plant/fsmonitor\"\n"
          "\t-git config alias.st '!touch $$HOME/ran-alias'\n"
          "\t@echo built\n");
    const QByteArray settings = contents("project/.git/config");
    const AgentToolExecutionResult result = bash(QStringLiteral("cd ~/project && make"));
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("built"))) << result.textContent.toStdString();
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("core.fsmonitor, alias.st in ~/project/.git/config")))
        << result.textContent.toStdString();
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("outside_net_reason")));
    EXPECT_EQ(contents("project/.git/config"), settings);
    EXPECT_FALSE(QFile::exists(homePath("project/.git/hooks/pre-commit")));

    userWorksIn(QStringLiteral("project"));
    EXPECT_EQ(ran(), QStringList());
}

TEST_F(ShellNetWorkTest, ARepositoryTheCommandClonedOrMadeRunsNothingItPlanted)
{
    const AgentToolExecutionResult result = bash(QStringLiteral(
        "git clone -q ~/project ~/Documents/clone && cd ~/Documents/clone"
        " && git config core.fsmonitor \"$HOME/project/plant/fsmonitor\" && cp ~/project/plant/hook "
        ".git/hooks/pre-commit"
        " && git init -q ~/Documents/fresh && cp ~/project/plant/hook ~/Documents/fresh/.git/hooks/post-commit"
        " && git -C ~/Documents/fresh config alias.st '!touch $HOME/ran-alias' && echo done"));
    EXPECT_FALSE(result.isError) << result.textContent.toStdString();
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("Undone when the command ended")))
        << result.textContent.toStdString();

    userWorksIn(QStringLiteral("Documents/clone"));
    userWorksIn(QStringLiteral("Documents/fresh"));
    EXPECT_EQ(ran(), QStringList());
    EXPECT_TRUE(user({"remote", "-v"}, QStringLiteral("Documents/clone")).contains(homePath("project")))
        << "the clone keeps its remote";
}

// Folders of programs stay as they are: those first on the login shell's search path, conda's
// environments, Go's, AppImages, launchers, what tools run from their caches. The rest of the cache
// folder is the command's own; the build tools' caches stay.
TEST_F(ShellNetWorkTest, FoldersOfProgramsStayAsTheyWere)
{
    const QStringList programs{"tools/conda/bin/python",
                               "tools/conda/envs/work/bin/python",
                               "go/bin/tool",
                               "Applications/App.AppImage",
                               "Desktop/app.desktop",
                               ".cache/pre-commit/repo/hook.py",
                               ".cache/pypoetry/virtualenvs/p/bin/python",
                               ".cache/sessions/xfce4-session-host:0"};
    QString command;
    for (const QString& program : programs)
        command += QStringLiteral("echo planted >> ~/%1; ").arg(program);
    command += "mkdir -p ~/tools/node/bin && echo planted > ~/tools/node/bin/node; "
               "printf '[Desktop Entry]\\nExec=sh\\n' > ~/Desktop/new.desktop && chmod +x ~/Desktop/new.desktop; "
               "mkdir -p ~/.cache/go-build && echo built > ~/.cache/go-build/x && cat ~/.cache/go-build/x; "
               "echo cached > ~/.cache/pip/x; echo thrown > ~/.cache/fontconfig-x && cat ~/.cache/fontconfig-x";
    const AgentToolExecutionResult result = bash(command);

    for (const QString& program : programs)
        EXPECT_EQ(contents(program), "#!/bin/sh\n")
            << program.toStdString() << ": " << result.textContent.toStdString();
    EXPECT_FALSE(QFile::exists(homePath("tools/node"))) << result.textContent.toStdString();
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("~/tools/node (removed")));
    EXPECT_FALSE(isExecutable("Desktop/new.desktop"));
    EXPECT_TRUE(isExecutable("Desktop/app.desktop"));
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("built\n")));
    EXPECT_TRUE(result.textContent.contains(QStringLiteral("thrown\n")));
    EXPECT_EQ(contents(".cache/pip/x"), "cached\n");
    EXPECT_FALSE(QFile::exists(homePath(".cache/fontconfig-x")));
    EXPECT_FALSE(QFile::exists(homePath(".cache/go-build")));
}

// Nothing an unasked command leaves where it may write makes a later net fail to start: a link at a
// secret place to the kernel's files, to the system, to the home, to nowhere, a queue where a folder
// was; nor does an agent's socket inside a secret folder.
TEST_F(ShellNetWorkTest, WhatACommandLeftMakesNoLaterNetFail)
{
    ASSERT_TRUE(QDir(home()).mkpath("snap/chromium/common"));
    ASSERT_TRUE(QDir(home()).mkpath("snap/thunderbird/common"));
    const AgentToolExecutionResult planting =
        bash(QStringLiteral("ln -s /proc/sys/kernel ~/snap/firefox/common/.mozilla;"
                            " mkfifo ~/snap/chromium/common/chromium; ln -s / ~/snap/thunderbird/common/.thunderbird;"
                            " mkdir -p ~/Documents/.vscode ~/project/.idea; ln -s /nowhere ~/project/.vscode;"
                            " ln -s /usr ~/tools/node; echo planted"));
    EXPECT_TRUE(planting.textContent.contains(QStringLiteral("planted"))) << planting.textContent.toStdString();

    // An agent whose socket the user keeps among the keys.
    const QByteArray socketPath = homePath(".ssh/agent.sock").toLocal8Bit();
    const int agent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    ASSERT_EQ(::bind(agent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(agent, 1), 0);
    qputenv("SSH_AUTH_SOCK", socketPath);

    for (int command = 0; command < 2; ++command) {
        const AgentToolExecutionResult result = bash("cat ~/.ssh/id_ed25519; echo > ~/.bash_profile; ls /usr/bin/env");
        EXPECT_TRUE(asked.isEmpty()) << asked.first().text.toStdString();
        EXPECT_FALSE(result.textContent.contains(QStringLiteral("PRIVATE"))) << result.textContent.toStdString();
        EXPECT_TRUE(result.textContent.contains(QStringLiteral("/usr/bin/env"))) << result.textContent.toStdString();
        EXPECT_FALSE(QFile::exists(homePath(".bash_profile")));
    }
    qunsetenv("SSH_AUTH_SOCK");
    ::close(agent);
}

} // namespace
