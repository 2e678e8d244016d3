#include "tools/shellrisk/ShellCommandRisk.h"

#include <QString>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

using namespace kolvi;

// Answers for each command line whether the agent would run it without asking, for the differential
// check (scripts/check-shell-risk), which runs the same lines in bash. Lines come on standard input,
// each ended by a NUL byte since a line may hold newlines; one answer a line goes out: "run", or
// "ask " and the reason given to the user.
int main()
{
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line, '\0')) {
        const std::optional<QString> reason = ShellCommandRisk::reason(QString::fromStdString(line));
        const std::string answer = reason ? "ask " + reason->toStdString() : std::string("run");
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
