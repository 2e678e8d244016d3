// A launch of the program reduced to its single-instance claim, in a process of its own. It prints
// "ready", claims once a line comes on its standard input (so launches started apart claim at the
// same moment), and prints what became of the claim: "claimed", "reopened" (at once, or once the
// running one listens) or "running elsewhere".
// The one that claimed prints "asked to reopen" at each later launch's request, and ends when its
// standard input ends.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    say("ready");
    std::string line;
    std::getline(std::cin, line);
    kolvi::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    switch (instance.claim()) {
    case kolvi::SingleInstance::Claim::reopened:
        say("reopened");
        return 0;
    case kolvi::SingleInstance::Claim::runningElsewhere:
        instance.askOnceListening(kolvi::Clock::system(), [](bool asked) {
            say(asked ? "reopened" : "running elsewhere");
            QCoreApplication::quit();
        });
        return QCoreApplication::exec();
    case kolvi::SingleInstance::Claim::claimed:
        say("claimed");
        break;
    }
    QObject::connect(&instance, &kolvi::SingleInstance::reopenRequested, [] { say("asked to reopen"); });
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
