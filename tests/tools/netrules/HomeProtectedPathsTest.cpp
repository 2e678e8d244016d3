#include "tools/netrules/HomeProtectedPaths.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct Case {
    const char* path;
    bool holdsSecrets;
    bool runsLater;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class HomeProtectedPathsTest : public ::testing::TestWithParam<Case> { };

TEST_P(HomeProtectedPathsTest, ProtectsWhatTheLocationsHold)
{
    const HomeProtectedPaths::Protection expected{GetParam().holdsSecrets, GetParam().runsLater};
    EXPECT_EQ(HomeProtectedPaths::of(QString::fromUtf8(GetParam().path)), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, HomeProtectedPathsTest,
    ::testing::Values(
        Case{".ssh", true, true},
        Case{".ssh/id_ed25519", true, true},
        Case{".ssh/config", false, true},
        Case{".ssh/keys/work", true, true},
        // The public halves, the known hosts and the settings hold no secret, but ssh still reads them.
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
        Case{".local/share/Yorb/Auth/yorb%2Dauth%2Dsession", true, true},
        Case{".local/state/Yorb/yorb-debug.log", true, true},
        Case{".cache/Yorb/x", true, false},
        // Where users keep credentials, by the tool.
        Case{".config/rclone/rclone.conf", true, false},
        Case{".thunderbird/a1.default/logins.json", true, false},
        Case{"snap/thunderbird/common/.thunderbird/p/key4.db", true, false},
        Case{".bash_history", true, false},
        Case{".zsh_history", true, false},
        Case{".local/share/fish/fish_history", true, false},
        Case{".python_history", true, false},
        Case{".config/containers/auth.json", true, false},
        Case{".m2/settings.xml", true, false},
        Case{".gradle/gradle.properties", true, false},
        Case{".terraform.d/credentials.tfrc.json", true, false},
        Case{".vault-token", true, false},
        Case{".config/Signal/config.json", true, false},
        Case{".local/share/TelegramDesktop/tdata/key_datas", true, false},
        Case{".config/Slack/Cookies", true, false},
        Case{".var/app/com.google.Chrome/config/google-chrome/Default/Login Data", true, false},
        Case{"snap/chromium/common/chromium/Default/Cookies", true, false},
        Case{".cache/git/credential/socket", true, false},
        Case{".msmtprc", true, false},
        Case{".config/msmtp/config", true, false},
        Case{".authinfo", true, false},
        Case{".authinfo.gpg", true, false},
        Case{".fetchmailrc", true, false},
        Case{".config/glab-cli/config.yml", true, false},
        Case{".config/hcloud/cli.toml", true, false},
        Case{".config/sops/age/keys.txt", true, false},
        Case{".subversion/auth/svn.simple/5671adf2865e267db74f09ba6f872c28", true, false},
        Case{".purple/accounts.xml", true, false},
        Case{".passwd-s3fs", true, false},
        Case{".minikube/profiles/minikube/client.key", true, false},
        Case{".config/configstore/firebase-tools.json", true, false},
        Case{".config/filezilla/sitemanager.xml", true, false},
        Case{".local/share/remmina/group_rdp_x.remmina", true, false},
        // Subversion's settings are no secret: only its saved logins are.
        Case{".subversion/config", false, false},
        // Folders of programs, and what tools run from their caches.
        Case{"go/bin/tool", false, true},
        Case{"Applications/Tool.AppImage", false, true},
        Case{"miniconda3/bin/python", false, true},
        Case{"anaconda3/envs/work/bin/python", false, true},
        Case{".pyenv/shims/python", false, true},
        Case{".cache/pre-commit/repo1/hook.py", false, true},
        Case{".cache/pypoetry/virtualenvs/p-py3.11/bin/python", false, true},
        Case{".cache/sessions/xfce4-session-host:0", false, true},
        Case{"go/pkg/mod/x", false, false},
        // A tool's cache is no secret, nor does it run later.
        Case{".cache/pip/http/x", false, false},
        Case{".cache/pypoetry/cache/x", false, false},
        Case{".m2/repository/org/x.jar", false, false},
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
