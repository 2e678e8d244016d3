// The tray icon's click on the real program of a user who signed in and went through the setup (so a
// click outside the panel closes it whichever window has the keyboard), sent as a tray host sends
// it over the session bus, with another program's window beside it.
#include "ProgramSurface.h"
#include "SignedInProgram.h"

#include "platform/atspi/AccessibilityBus.h"
#include "support/TestDesktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

namespace {

QString focusedWindow()
{
    return xdotool({QStringLiteral("getwindowfocus")});
}

// The X window of the program's panel while it is on the screen; empty while it isn't.
QString panelWindow()
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^Kolvi$")})
        .section(QLatin1Char('\n'), 0, 0);
}

bool panelHasKeyboard()
{
    const QString panel = panelWindow();
    return !panel.isEmpty() && focusedWindow() == panel;
}

// The window of another program, left of the panel: where the user came from, and where a tray
// host or a window manager hands the keyboard back to a moment after its click on the tray.
class OtherWindow {
public:
    static inline const QString name = QStringLiteral("another program");
    static inline const QRect frame{100, 600, 400, 300};

    OtherWindow()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(
            QStringLiteral("xev"),
            {QStringLiteral("-name"), name, QStringLiteral("-geometry"),
             QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())});
        (void)QTest::qWaitFor(
            [&] {
                m_id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QLatin1Char('^') + name + QLatin1Char('$')});
                return !m_id.isEmpty();
            },
            10'000);
    }
    ~OtherWindow()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    bool isShown() const { return !m_id.isEmpty(); }
    // Takes the keyboard, as its program does when given it; whether it has it.
    bool takeKeyboard() const
    {
        xdotool({QStringLiteral("windowfocus"), m_id});
        return QTest::qWaitFor([&] { return focusedWindow() == m_id; }, 5000);
    }
    // A click into it, as the user clicks elsewhere.
    void click() const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()), QString::number(frame.center().y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }

private:
    QProcess m_process;
    QString m_id;
};

class TrayClickDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        KOLVI_REQUIRE(SessionBus);
        KOLVI_REQUIRE(Keyring);
        KOLVI_REQUIRE(Audio);
        KOLVI_REQUIRE(Accessibility);
        ASSERT_TRUE(AccessibilityBus::setEnabled(true));
        ASSERT_TRUE(other.isShown());
        const std::optional<QString> failed = user.start(QStringLiteral(KOLVI_PROGRAM));
        ASSERT_FALSE(failed) << failed->toStdString();
    }

    // The tray host's click on the program's icon.
    void clickTrayIcon() { ASSERT_TRUE(activateTrayItem(user.program().processId())); }

    // Waits until the panel is on the screen, or gone, as said.
    bool waitForPanel(bool shown)
    {
        return QTest::qWaitFor([&] { return panelWindow().isEmpty() != shown; }, 20'000);
    }

    std::string log() { return user.diagnosticLog().toStdString(); }

    OtherWindow other;
    SignedInProgram user;
};

} // namespace

TEST_F(TrayClickDesktop, OpensThePanelWhichStaysWhenTheKeyboardIsHandedBackUntilEscapeAClickElsewhereOrTheIconAgain)
{
    // The panel the start opens goes at a click elsewhere, also where no window manager moves the
    // keyboard on a click.
    ASSERT_FALSE(panelWindow().isEmpty());
    other.click();
    ASSERT_TRUE(waitForPanel(false)) << log();
    ASSERT_TRUE(other.takeKeyboard());

    // The click on the icon opens it with the keyboard; the tray host hands the keyboard back to
    // the window before, the pointer still on the icon.
    clickTrayIcon();
    ASSERT_TRUE(QTest::qWaitFor(&panelHasKeyboard, 20'000)) << log();
    ASSERT_TRUE(other.takeKeyboard());
    // Taken for a click elsewhere, the keyboard's going would close it within a second: it stays.
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 3000) {
        ASSERT_FALSE(panelWindow().isEmpty()) << "gone " << watched.elapsed() << " ms after the keyboard went\n"
                                              << log();
        QTest::qWait(50);
    }

    // The icon again closes it, and opens it again.
    clickTrayIcon();
    ASSERT_TRUE(waitForPanel(false)) << log();
    clickTrayIcon();
    ASSERT_TRUE(QTest::qWaitFor(&panelHasKeyboard, 20'000)) << log();

    // Escape closes it.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitForPanel(false)) << log();

    // So does a click elsewhere, the keyboard wherever it is.
    clickTrayIcon();
    ASSERT_TRUE(QTest::qWaitFor(&panelHasKeyboard, 20'000)) << log();
    ASSERT_TRUE(other.takeKeyboard());
    other.click();
    EXPECT_TRUE(waitForPanel(false)) << log();
}
