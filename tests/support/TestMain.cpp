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
