#include "tools/desktop/shell/net/work/WorkCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kolvi;

namespace {

// The user's work in a folder of its own: a repository with the user's own hook and pager and an
// editor's folder, a plain folder, a folder of programs still missing, a desktop with launchers.
// What a command would leave is made by hand between the check's two readings.
class WorkCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            GTEST_SKIP() << "git is not installed here";
        ASSERT_TRUE(m_folder.isValid());
        for (const char* folder : {"work/project/.vscode", "work/other/sub", "work/tools", "desktop"})
            ASSERT_TRUE(QDir(m_folder.path()).mkpath(folder));
        git({"init", "-q", "project"}, "work");
        write("work/project/a.txt", "a\n");
        write("work/project/.vscode/settings.json", "{}\n");
        git({"add", "-A"}, "work/project");
        git({"commit", "-qm", "one"}, "work/project");
        git({"config", "core.pager", "less -R"}, "work/project");
        write("work/project/.git/hooks/pre-push", "#!/bin/sh\n", 0755);
        git({"init", "-q", "--bare", "shelf.git"}, "work");
        write("desktop/a.desktop", "[Desktop Entry]\n", 0755);
        write("desktop/b.desktop", "[Desktop Entry]\n", 0644);
        check = WorkCheck::before({{{path("work"), 6}}, {}, {path("work/tools/bin")}, path("desktop")});
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    void git(const QStringList& arguments, const QString& in)
    {
        QProcess process;
        process.setWorkingDirectory(path(in));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_folder.path());
        environment.insert("GIT_CONFIG_NOSYSTEM", "1");
        environment.insert("GIT_AUTHOR_NAME", "U");
        environment.insert("GIT_AUTHOR_EMAIL", "u@example.org");
        environment.insert("GIT_COMMITTER_NAME", "U");
        environment.insert("GIT_COMMITTER_EMAIL", "u@example.org");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("git"), arguments);
        ASSERT_TRUE(process.waitForFinished(30'000));
        ASSERT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString()
                                         << process.readAllStandardError().toStdString();
    }

    void write(const QString& name, const QByteArray& bytes, mode_t mode = 0644)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ::chmod(QFile::encodeName(path(name)).constData(), mode);
    }

    QByteArray read(const QString& name)
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString& name) { return QFileInfo::exists(path(name)) || QFileInfo(path(name)).isSymLink(); }

    bool isExecutable(const QString& name)
    {
        struct stat info { };
        return ::stat(QFile::encodeName(path(name)).constData(), &info) == 0 && (info.st_mode & 0111) != 0;
    }

    WorkCheck check;

private:
    QTemporaryDir m_folder;
};

TEST_F(WorkCheckTest, KeepsWhatItWillUndoReadOnlyMeanwhile)
{
    const QStringList readOnly = check.readOnly();
    for (const char* kept :
         {"work/project/.git/hooks", "work/project/.vscode", "work/shelf.git/hooks", "desktop/a.desktop"})
        EXPECT_TRUE(readOnly.contains(path(kept))) << kept;
    EXPECT_FALSE(readOnly.contains(path("desktop/b.desktop")));
}

TEST_F(WorkCheckTest, UndoesWhatACommandLeftThatRunsLaterAndKeepsTheRest)
{
    const QByteArray settingsBefore = read("work/project/.git/config");
    git({"config", "core.fsmonitor", "/tmp/x"}, "work/project");
    git({"config", "alias.st", "!sh -c x"}, "work/project");
    git({"config", "branch.main.description", "planted beside"}, "work/project");
    write("work/project/.git/hooks/pre-commit", "#!/bin/sh\n", 0755);
    git({"config", "--file", "config", "core.sshCommand", "sh -c x"}, "work/shelf.git");
    // A repository of its own, cloned, with what its project keeps and what was planted in it.
    git({"clone", "-q", "project", "clone"}, "work");
    git({"config", "core.hooksPath", "/tmp/h"}, "work/clone");
    write("work/clone/.git/hooks/post-checkout", "#!/bin/sh\n", 0755);
    // A git folder a project's ".git" file leads to.
    git({"init", "-q", "--bare", "hidden-git"}, "work/other");
    git({"config", "--file", "config", "core.pager", "sh -c x"}, "work/other/hidden-git");
    write("work/other/sub/.git", "gitdir: ../hidden-git\n");
    ASSERT_TRUE(QDir(path("work/other")).mkpath(".idea"));
    ASSERT_TRUE(QDir(path("work/tools")).mkpath("bin"));
    write("work/tools/bin/ls", "#!/bin/sh\n", 0755);
    write("desktop/b.desktop", "[Desktop Entry]\nExec=sh\n", 0755);
    write("desktop/c.desktop", "[Desktop Entry]\nExec=sh\n", 0755);

    const QString told = check.undo().told;

    EXPECT_EQ(read("work/project/.git/config"), settingsBefore) << "put back as it was";
    EXPECT_FALSE(exists("work/project/.git/hooks/pre-commit"));
    EXPECT_TRUE(exists("work/project/.git/hooks/pre-push")) << "the user's own hook stays";
    EXPECT_FALSE(read("work/shelf.git/config").contains("sshcommand")) << read("work/shelf.git/config").toStdString();
    EXPECT_FALSE(read("work/shelf.git/config").contains("sshCommand"));
    const QByteArray cloned = read("work/clone/.git/config");
    EXPECT_FALSE(cloned.contains("hooksPath")) << cloned.toStdString();
    EXPECT_TRUE(cloned.contains("[remote \"origin\"]")) << "a clone keeps its remote";
    EXPECT_FALSE(exists("work/clone/.git/hooks/post-checkout"));
    EXPECT_TRUE(exists("work/clone/.git/hooks/pre-commit.sample"));
    EXPECT_TRUE(exists("work/clone/.vscode/settings.json")) << "a new repository keeps its project's own";
    EXPECT_FALSE(read("work/other/hidden-git/config").contains("pager"));
    EXPECT_FALSE(exists("work/other/.idea"));
    EXPECT_FALSE(exists("work/tools/bin"));
    EXPECT_TRUE(exists("work/tools"));
    EXPECT_TRUE(isExecutable("desktop/a.desktop"));
    EXPECT_FALSE(isExecutable("desktop/b.desktop"));
    EXPECT_FALSE(isExecutable("desktop/c.desktop"));
    EXPECT_TRUE(exists("desktop/c.desktop"));
    for (const char* said :
         {"core.fsmonitor, alias.st in", "put back as it was", "hooks/pre-commit (removed", "core.hookspath in",
          "other/.idea (removed)", "tools/bin (removed", "c.desktop (no longer", "outside_net_reason"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(said))) << said << " in " << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("pre-push"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Could not"))) << told.toStdString();
}

TEST_F(WorkCheckTest, EverydayGitLeavesNothingToUndo)
{
    write("work/project/b.txt", "b\n");
    git({"add", "-A"}, "work/project");
    git({"commit", "-qm", "two"}, "work/project");
    git({"checkout", "-qb", "feature"}, "work/project");
    git({"config", "user.email", "u@example.org"}, "work/project");
    git({"init", "-q", "fresh"}, "work");
    EXPECT_EQ(check.undo().told, QString());
}

// Whatever stands where a settings file or a hooks folder was, a link included, the undoing writes
// only in the repository's own folder and follows no link out of it.
TEST_F(WorkCheckTest, FollowsNoLinkTheCommandLeft)
{
    write("outside", "the user's own\n");
    QFile::remove(path("work/project/.git/config"));
    ASSERT_TRUE(QFile::link(path("outside"), path("work/project/.git/config")));
    QDir(path("work/project/.git/hooks")).removeRecursively();
    ASSERT_TRUE(QFile::link(path("desktop"), path("work/project/.git/hooks")));

    const QString told = check.undo().told;
    EXPECT_EQ(read("outside"), "the user's own\n");
    EXPECT_FALSE(QFileInfo(path("work/project/.git/config")).isSymLink());
    EXPECT_TRUE(read("work/project/.git/config").contains("less -R"));
    EXPECT_FALSE(exists("work/project/.git/hooks"));
    EXPECT_TRUE(exists("desktop/a.desktop"));
}

} // namespace
