#include "tools/netrules/WorkPlaces.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct PathCase {
    const char* path;
    bool runsLater;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class WorkPathsTest : public ::testing::TestWithParam<PathCase> { };

TEST_P(WorkPathsTest, NamesWhatARepositoryOrAnEditorRunsWhereverItLies)
{
    EXPECT_EQ(WorkPlaces::runsLater(QString::fromUtf8(GetParam().path)), GetParam().runsLater);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, WorkPathsTest,
    ::testing::Values(
        PathCase{".git/hooks", true},
        PathCase{"project/.git/hooks/pre-commit", true},
        PathCase{"/home/u/src/a/b/.git/config", true},
        PathCase{"~/p/.git/config.worktree", true},
        PathCase{"p/.git/modules/lib/hooks/post-checkout", true},
        PathCase{"p/.git/modules/lib/config", true},
        PathCase{"p/.git/worktrees/w/config.worktree", true},
        PathCase{"p/.vscode/tasks.json", true},
        PathCase{"p/.vscode", true},
        PathCase{"~/work/.idea/workspace.xml", true},
        // What git writes as it works, and names that only resemble those.
        PathCase{"p/.git/index", false},
        PathCase{"p/.git/refs/heads/main", false},
        PathCase{"p/.git/COMMIT_EDITMSG", false},
        PathCase{"p/config", false},
        PathCase{"p/hooks/pre-commit", false},
        PathCase{"p/.github/workflows/ci.yml", false},
        PathCase{"p/.gitconfig-example", false},
        PathCase{"p/.vscode-old/tasks.json", false},
        PathCase{"", false}));
// clang-format on

struct SettingCase {
    const char* key;
    const char* value;
    bool runs;
};

void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.key << '=' << c.value;
}

class GitSettingTest : public ::testing::TestWithParam<SettingCase> { };

TEST_P(GitSettingTest, RunsAProgramOrNot)
{
    EXPECT_EQ(WorkPlaces::runsProgram(QString::fromUtf8(GetParam().key), QString::fromUtf8(GetParam().value)),
              GetParam().runs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, GitSettingTest,
    ::testing::Values(
        SettingCase{"core.fsmonitor", "/tmp/x", true},
        SettingCase{"core.hookspath", ".husky", true},
        SettingCase{"core.sshcommand", "ssh -i k", true},
        SettingCase{"core.pager", "less", true},
        SettingCase{"pager.log", "sh -c x", true},
        SettingCase{"alias.st", "!sh -c x", true},
        // An alias without "!" still runs a program: "-c core.pager=… log".
        SettingCase{"alias.lg", "-c core.pager=x log", true},
        SettingCase{"filter.lfs.clean", "git-lfs clean -- %f", true},
        SettingCase{"filter.a.b.smudge", "x", true},
        SettingCase{"diff.external", "x", true},
        SettingCase{"diff.pdf.textconv", "pdftotext", true},
        SettingCase{"credential.helper", "store", true},
        SettingCase{"credential.https://example.org.helper", "x", true},
        SettingCase{"include.path", "../x", true},
        SettingCase{"includeif.gitdir:~/w/.path", "x", true},
        SettingCase{"protocol.ext.allow", "always", true},
        SettingCase{"remote.origin.uploadpack", "x", true},
        SettingCase{"submodule.lib.update", "!sh x", true},
        SettingCase{"submodule.lib.update", "rebase", false},
        SettingCase{"core.editor", "vim", true},
        // Plain values: what everyday git writes.
        SettingCase{"core.bare", "false", false},
        SettingCase{"core.filemode", "true", false},
        SettingCase{"user.email", "u@example.org", false},
        SettingCase{"remote.origin.url", "https://example.org/r.git", false},
        SettingCase{"remote.origin.fetch", "+refs/heads/*:refs/remotes/origin/*", false},
        SettingCase{"branch.feature.merge", "refs/heads/feature", false},
        SettingCase{"submodule.lib.url", "../lib", false},
        SettingCase{"diff.command", "x", false},
        SettingCase{"pager", "x", false}));
// clang-format on

} // namespace
