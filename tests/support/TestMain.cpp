#include <QApplication>
#include <gtest/gtest.h>

// One QApplication per test binary. Without a display the tests run on the offscreen platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Yorb"));
    QApplication::setApplicationName(QStringLiteral("KolviTests"));
    return RUN_ALL_TESTS();
}
