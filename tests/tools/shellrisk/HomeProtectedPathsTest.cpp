/*
 * Checks a table of paths, written relative to the home folder, against the two flags
 * HomeProtectedPaths::of gives for each: holding secrets and being run later. Each row becomes its
 * own test, so one wrong row fails without hiding the others.
 */
#include "tools/shellrisk/HomeProtectedPaths.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct Case {
    // Written without a leading "~/" or slash; the empty string is a valid row and expects neither
    // flag.
    const char* path;
    bool holdsSecrets;
    bool runsLater;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Case; without it a failing row would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class HomeProtectedPathsTest : public ::testing::TestWithParam<Case> { };

TEST_P(HomeProtectedPathsTest, ProtectsWhatTheLocationsHold)
{
    // Filled by position, secrets first: ".netrc" gives {true, false}, and swapping the two bools
    // would still compile.
    const HomeProtectedPaths::Protection expected{GetParam().holdsSecrets, GetParam().runsLater};
    EXPECT_EQ(HomeProtectedPaths::of(QString::fromUtf8(GetParam().path)), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, HomeProtectedPathsTest,
    ::testing::Values(
        Case{".ssh", true, true},
        Case{".ssh/id_ed25519", true, true},
        Case{".ssh/config", true, true},
        Case{".ssh/keys/work", true, true},
        // The public halves and the known hosts hold no secret, but ssh still reads them.
        Case{".ssh/id_ed25519.pub", false, true},
        Case{".ssh/known_hosts", false, true},
        Case{".ssh/known_hosts.d/x", true, true},
        Case{".gnupg/private-keys-v1.d/a.key", true, false},
        Case{".local/share/keyrings/login.keyring", true, false},
        Case{".mozilla/firefox/p.default/logins.json", true, false},
        Case{".config/git/credentials", true, true},
        Case{".config/git/config", false, true},
        Case{".netrc", true, false},
        Case{".config/Yorb/settings.json", true, true},
        Case{".bashrc", false, true},
        Case{".bashrc.d/10-path.sh", false, true},
        Case{".local/bin/tool", false, true},
        // Only whole names match: a neighbour that shares a prefix is the user's own.
        Case{".bashrc.bak", false, false},
        Case{".sshd/x", false, false},
        Case{".local/binaries", false, false},
        Case{"Documents/notes.txt", false, false},
        Case{"", false, false}));
// clang-format on

} // namespace
