#include "platform/ProcessEnd.h"
#include "support/RunUserFolders.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// One QApplication per test binary. Without a display the tests run on the offscreen platform.
int runTests(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const kolvi::test::RunUserFolders userFolders;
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
