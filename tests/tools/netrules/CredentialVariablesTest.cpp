#include "tools/netrules/CredentialVariables.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct Case {
    const char* name;
    const char* value;
    bool withheld;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name << '=' << c.value;
}

class CredentialVariablesTest : public ::testing::TestWithParam<Case> { };

TEST_P(CredentialVariablesTest, WithholdsCredentialsByNameAndByValue)
{
    EXPECT_EQ(CredentialVariables::isWithheld(QString::fromUtf8(GetParam().name), QString::fromUtf8(GetParam().value)),
              GetParam().withheld);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Variables, CredentialVariablesTest,
    ::testing::Values(
        Case{"GITHUB_TOKEN", "x", true},
        Case{"my_service_api_key", "x", true},
        Case{"GITHUB_PAT", "x", true},
        Case{"AZURE_DEVOPS_EXT_PAT", "x", true},
        Case{"RCLONE_CONFIG_PASS", "x", true},
        Case{"SSHPASS", "x", true},
        Case{"BW_SESSION", "x", true},
        Case{"OP_SESSION_my", "x", true},
        Case{"CI_JOB_JWT", "x", true},
        Case{"NPM_CONFIG__AUTH", "x", true},
        Case{"STRIPE_KEY", "x", true},
        Case{"MYSQL_PWD", "x", true},
        Case{"SSH_AUTH_SOCK", "/tmp/ssh-x/agent.1", true},
        Case{"KRB5CCNAME", "FILE:/tmp/krb5cc_1000", true},
        // A password in an address, whatever the variable is called.
        Case{"DATABASE_URL", "postgres://u:pw@db.example.org/app", true},
        Case{"https_proxy", "http://u:p%40ss@proxy:3128", true},
        Case{"REDIS_URL", "redis://:pw@cache:6379/0", true},
        // What a command needs and holds no credential.
        Case{"PATH", "/usr/bin:/bin", false},
        Case{"PWD", "/home/u", false},
        Case{"OLDPWD", "/home/u", false},
        Case{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", false},
        Case{"XAUTHORITY", "/home/u/.Xauthority", false},
        Case{"GIT_AUTHOR_NAME", "U", false},
        Case{"KEYTIMEOUT", "1", false},
        Case{"https_proxy", "http://proxy:3128", false},
        Case{"REPO", "https://example.org:8443/x?mail=a@b", false},
        Case{"GIT_URL", "ssh://git@example.org/r.git", false}));
// clang-format on

} // namespace
