#include "app/CommandLine.h"
#include "app/CompanionAppDelegate.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/core/AuthManager.h"
#include "platform/Console.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    // Answered before the window system is touched, so they work anywhere, even without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<QString> answer = kolvi::CommandLine::answer(arguments)) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Yorb"));
    QApplication::setApplicationName(QStringLiteral("Kolvi"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kolvi.svg")));
    // The program lives in the tray: closing its panel never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    kolvi::SingleInstance instance;
    if (!instance.claim())
        return 0; // the running instance shows its panel

    // A terminate, interrupt or hang-up quits as the menu does: the companion is stopped on the way out.
    kolvi::TerminationSignals termination;
    QObject::connect(&termination, &kolvi::TerminationSignals::received, &app, [](int signal) {
        kolvi::Console::print(QStringLiteral("🎯 Kolvi: %1 received, quitting").arg(kolvi::TerminationSignals::nameOf(signal)));
        QCoreApplication::quit();
    });

    kolvi::AuthManager authManager;
    kolvi::CompanionAppDelegate delegate(authManager);
    QObject::connect(&instance, &kolvi::SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
