#include "tools/desktop/shell/net/work/GitSettings.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

class GitSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            GTEST_SKIP() << "git is not installed here";
    }
};

const QByteArray plain = "[core]\n\trepositoryformatversion = 0\n\tbare = false\n"
                         "[remote \"origin\"]\n\turl = https://example.org/r.git\n"
                         "[branch \"main\"]\n\tremote = origin\n\tmerge = refs/heads/main\n";

// Every spelling git reads counts: case, a value on the section's line, a continued line, a quoted
// subsection holding dots.
TEST_F(GitSettingsTest, FindsWhatRunsAProgramInEverySpellingGitReads)
{
    const QByteArray planted = plain
        + "[CoRe]FsMonitor = /tmp/x\n"
          "[alias]\n\tst = \"!sh -c \\\n  x\"\n\tlg = log --oneline\n"
          "[filter \"a.b\"]\n\tclean = x\n"
          "[submodule \"lib\"]\n\tupdate = rebase\n";
    EXPECT_EQ(GitSettings::programs(planted),
              (QStringList{QStringLiteral("core.fsmonitor=/tmp/x"), QStringLiteral("alias.st=!sh -c   x"),
                           QStringLiteral("alias.lg=log --oneline"), QStringLiteral("filter.a.b.clean=x")}));
    EXPECT_EQ(GitSettings::programs(plain), QStringList());
    EXPECT_EQ(GitSettings::programs("[core\nbroken"), std::nullopt) << "git reads nothing of it, so runs nothing";
}

TEST_F(GitSettingsTest, TakesOutWhatRunsAProgramAndKeepsTheRest)
{
    const QByteArray planted = plain
        + "[core]\n\tfsmonitor = /tmp/x\n\thooksPath = /tmp/h\n[alias]\n\tx = !sh\n"
          "[submodule \"lib\"]\n\turl = ../lib\n\tupdate = !sh y\n";
    const std::optional<QByteArray> cleaned = GitSettings::withoutPrograms(planted);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(GitSettings::programs(*cleaned), QStringList());
    for (const char* kept : {"https://example.org/r.git", "refs/heads/main", "../lib", "bare = false"})
        EXPECT_TRUE(cleaned->contains(kept)) << kept << " in " << cleaned->toStdString();
}

} // namespace
