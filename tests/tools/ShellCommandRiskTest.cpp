#include "tools/YorbAgentToolExecutor.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

const char* const deletes = "This command will permanently delete files.";
const char* const removesFolder = "This command will remove a directory.";
const char* const administrator = "This command runs with administrator privileges.";
const char* const disk = "This command modifies disk volumes or irreversibly erases data.";
const char* const redirect = "This command will overwrite a file's contents using a shell redirect.";
const char* const erases = "This command will erase a file's contents.";
const char* const permissions = "This command will recursively change file permissions.";

struct Case {
    const char* command;
    const char* reason; // nullptr: no confirmation needed
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.command << '"';
}

class RiskyCommandTest : public ::testing::TestWithParam<Case> {};

TEST_P(RiskyCommandTest, GivesTheFirstReasonThatHolds)
{
    const YorbAgentToolExecutor executor;
    const std::optional<QString> reason = executor.riskyCommandReason(QString::fromUtf8(GetParam().command));
    if (GetParam().reason)
        EXPECT_EQ(reason, QString::fromUtf8(GetParam().reason));
    else
        EXPECT_EQ(reason, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RiskyCommandTest,
    ::testing::Values(
        Case{"ls -la", nullptr},
        Case{"RM -RF build", deletes},
        Case{"cd /tmp && rm old.log", deletes},
        Case{"rm\told.log", deletes},
        // The delete test comes before the administrator test.
        Case{"sudo rm x", deletes},
        Case{"rmdir empty", removesFolder},
        // Plain substrings: a word that ends in "rm" followed by a space counts.
        Case{"terraform apply", deletes},
        Case{"echo hi > notes.txt", redirect},
        Case{"echo hi >> notes.txt", nullptr},
        Case{"make > /dev/null", nullptr},
        Case{"echo hi >notes.txt", nullptr},
        Case{"chmod -R 755 dir", permissions},
        Case{"chmod 755 file", nullptr},
        Case{"mkfs.apfs /dev/disk4", disk},
        Case{"dd if=a of=b", disk},
        Case{"diskutil list", disk},
        Case{"shred secret.txt", disk},
        Case{"truncate -s 0 app.log", erases},
        Case{"sudo ls", administrator},
        // Every simple command of the line is looked at, not only the start of the line.
        Case{" sudo ls", administrator},
        Case{"echo x | sudo tee f", administrator},
        Case{"ls; sudo ls", administrator},
        Case{"true&&sudo ls", administrator},
        Case{"echo done\nsudo reboot", administrator},
        Case{"echo `sudo id`", administrator},
        Case{"echo $(sudo id)", administrator},
        Case{"(sudo ls)", administrator},
        Case{"echo done\nrm -f cache", deletes},
        Case{"cd / && dd if=/dev/zero of=img bs=1M count=1", disk},
        Case{"ls & truncate -s 0 f", erases},
        Case{"ls | chown -R me dir", permissions},
        Case{"ls /usr/bin/sudo", nullptr},
        Case{"echo chmod -R", nullptr}));

} // namespace
