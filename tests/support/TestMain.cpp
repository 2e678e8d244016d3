#include "platform/ProcessEnd.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One QApplication per test binary. Without a display the tests run on the offscreen platform.
int runTests(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the code under test caches goes to a folder of the run, never into the user's cache.
    QTemporaryDir cache;
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    // The program's own settings, records and log, wherever a test reaches them, are the run's too: a test
    // binary started by hand must not change the settings or records of whoever started it.
    QTemporaryDir userFolders;
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(folder, (userFolders.path() + QLatin1Char('/') + QLatin1String(folder)).toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Yorb"));
    QApplication::setApplicationName(QStringLiteral("KolviTests"));
    return RUN_ALL_TESTS();
}

} // namespace

// Ends as the program does: the media framework's own teardown at exit aborts now and then.
int main(int argc, char** argv)
{
    kolvi::endProcess(runTests(argc, argv));
}
