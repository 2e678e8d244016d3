#include "app/CommandLine.h"
#include "app/CompanionAppDelegate.h"
#include "app/MissingDisplayNotice.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "core/AuthManager.h"
#include "core/FailedAnswerLog.h"
#include "core/YorbDebugLog.h"
#include "platform/AppConfig.h"
#include "platform/Console.h"
#include "platform/Mp3DecoderPreference.h"
#include "platform/ProcessEnd.h"

#include <QApplication>

#include <sys/prctl.h>

#include <cstdio>
#include <memory>

namespace {

// The application from its start to its quit; everything it made is gone when it returns.
int runApplication(int& argc, char** argv)
{
    auto missingDisplay = std::make_unique<kolvi::MissingDisplayNotice>();
    QApplication app(argc, argv);
    missingDisplay.reset();
    QApplication::setOrganizationName(QStringLiteral("Yorb"));
    QApplication::setApplicationName(QStringLiteral("Kolvi"));
    // The program lives in the tray: closing its panel never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    kolvi::SingleInstance instance;
    switch (instance.claim()) {
    case kolvi::SingleInstance::Claim::claimed:
        break;
    case kolvi::SingleInstance::Claim::reopened:
        kolvi::Console::print(QStringLiteral("🎯 Kolvi is already running: showed its panel."));
        return 0;
    case kolvi::SingleInstance::Claim::runningElsewhere:
        // The running one took the lock a moment ago and listens a moment later.
        instance.askOnceListening(kolvi::Clock::system(), [](bool asked) {
            kolvi::Console::print(asked ? QStringLiteral("🎯 Kolvi is already running: showed its panel.")
                                        : QStringLiteral("🎯 Kolvi is already running."));
            QCoreApplication::quit();
        });
        return QApplication::exec();
    }

    // A terminate, interrupt or hang-up quits as the menu does: the companion is stopped on the way out.
    kolvi::TerminationSignals termination;
    QObject::connect(&termination, &kolvi::TerminationSignals::received, &app, [](int signal) {
        kolvi::Console::print(
            QStringLiteral("🎯 Kolvi: %1 received, quitting").arg(kolvi::TerminationSignals::nameOf(signal)));
        QCoreApplication::quit();
    });

    kolvi::AuthManager authManager;
    kolvi::CompanionAppDelegate delegate(authManager);
    QObject::connect(&instance, &kolvi::SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    delegate.launchOnceTrayIsKnown();
    // Every failed answer of a service reaches the console and the log, whichever client asked. No
    // answer comes before the event loop runs, and the start's own lines come first.
    const kolvi::FailedAnswerLog failedAnswers(kolvi::YorbDebugLog::shared());
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // The agent's commands run as the user: without this any of them could read the keys and
    // tokens this process holds through /proc/PID/mem, as a debugger would.
    prctl(PR_SET_DUMPABLE, 0);
    // Before any thread can read the environment: the keys it may hold leave it here.
    kolvi::AppConfig::takeEnvironment();
    kolvi::Mp3DecoderPreference::apply();

    // Answered before the window system is touched, so they work anywhere, even without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<kolvi::CommandLine::Answer> answer = kolvi::CommandLine::answer(arguments)) {
        std::fputs(answer->text.toLocal8Bit().constData(), answer->exitCode == 0 ? stdout : stderr);
        return answer->exitCode;
    }
    const int code = runApplication(argc, argv);
    kolvi::YorbDebugLog::flushShared();
    kolvi::endProcess(code);
}
