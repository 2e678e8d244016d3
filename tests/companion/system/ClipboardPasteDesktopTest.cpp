#include "companion/system/DesktopClipboardPaste.h"
#include "support/TestDesktop.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

// Dictated text on the test display: the clipboard takes it, the window the user came from is
// brought back in front of another, and the paste keystroke puts the text into its field.
TEST(ClipboardPasteOnDisplay, TheTextGoesIntoTheWindowTheUserCameFrom)
{
    KOLVI_REQUIRE(Display);
    QLineEdit cameFrom;
    cameFrom.setWindowTitle(QStringLiteral("came from"));
    cameFrom.setGeometry(40, 40, 300, 40);
    cameFrom.show();
    QLineEdit other;
    other.setGeometry(400, 40, 300, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cameFrom));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    DesktopClipboardPaste paste;
    paste.writeClipboard(QStringLiteral("dear team, see you at ten"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("dear team, see you at ten"));

    paste.activate(FrontApplication{QStringLiteral("unnamed"), QCoreApplication::applicationPid(), 0, {}});
    QTest::qWait(100);
    EXPECT_TRUE(other.isActiveWindow()) << "a window the desktop did not name is left alone";

    paste.activate(FrontApplication{
        QStringLiteral("came from"), QCoreApplication::applicationPid(), quint64(cameFrom.winId()), {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameFrom.isActiveWindow(); }, 5000));
    paste.postPasteKeystroke();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cameFrom.text() == QStringLiteral("dear team, see you at ten"); }, 5000))
        << cameFrom.text().toStdString();
    EXPECT_TRUE(other.text().isEmpty());
}
