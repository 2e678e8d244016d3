#pragma once

#include "tools/shellrisk/ShellCommandRisk.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kolvi::shellrisktest {

inline const char* const deletes = "This command will permanently delete files.";
inline const char* const removesFolder = "This command will remove a directory.";
inline const char* const administrator = "This command runs with administrator privileges.";
inline const char* const disk = "This command modifies disk volumes or irreversibly erases data.";
inline const char* const redirect = "This command will overwrite a file's contents using a shell redirect.";
inline const char* const erases = "This command will erase a file's contents.";
inline const char* const permissions = "This command will recursively change file permissions.";
inline const char* const secrets = "This command reads your private keys or saved passwords.";
inline const char* const unreadable = "This command runs code that can't be checked before it runs.";
inline const char* const locksOut = "This command takes away your own access to your home folder.";
inline const char* const discards = "This command discards commits or changes that git can't bring back.";
inline const char* const endsSession =
    "This command ends your session or all your programs, and unsaved work in them is lost.";

// A command line and the reason the risk test gives for it; nullptr: it runs without asking.
struct Case {
    const char* command;
    const char* reason;
};

inline void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.command << '"';
}

// Cases are instantiated beside the behaviour they show; the one test is in ShellCommandRiskTest.cpp.
class RiskyCommandTest : public ::testing::TestWithParam<Case> { };

} // namespace kolvi::shellrisktest
