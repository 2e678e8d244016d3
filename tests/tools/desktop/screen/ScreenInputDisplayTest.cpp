/*
 * Sends the screen input tools' actions through a real XTest poster to a probe window in another
 * process, then checks both sides: the text the tools answer and the lines the probe prints. The
 * tools' own pauses run on a fake clock, while the events cross a real X display. The probe has to
 * print "ready", meaning it holds the keyboard focus, before anything is sent, since keys go to
 * the focused window. The session kept by the fixture carries the screenshot's scale into the
 * clicks that follow.
 */
#include "platform/x11/XTestInputPoster.h"
#include "support/FixtureProcess.h"
#include "support/TestDesktop.h"
#include "tools/desktop/screen/DesktopScreenInputTools.h"

#include "ScreenInputTestSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace kolvi;

namespace {

// The probe window, placed on the given geometry, with the lines it printed so far.
class ProbeWindow : public test::FixtureProcess {
public:
    // The probe exits with code 2 unless it gets exactly these four numbers, in the order x, y,
    // width, height.
    explicit ProbeWindow(const QRect& geometry)
        : FixtureProcess(QStringLiteral(KOLVI_SCREEN_INPUT_PROBE),
                         {QString::number(geometry.x()), QString::number(geometry.y()),
                          QString::number(geometry.width()), QString::number(geometry.height())})
    {
    }
};

class ScreenInputOnDisplay : public ::testing::Test {
protected:
    AgentToolExecutionResult computer(QJsonObject input)
    {
        return test::drive(clock, tools.executeComputer(QStringLiteral("call-1"), input, session));
    }
    QJsonObject at(const char* action, double x, double y)
    {
        return QJsonObject{{"action", action}, {"x", x}, {"y", y}};
    }

    // Declaration order matters here: the initializer of tools uses clock and poster, so both must
    // stand above it.
    test::FakeClock clock;
    std::shared_ptr<XTestInputPoster> poster = std::make_shared<XTestInputPoster>();
    DesktopScreenInputTools tools{clock, poster};
    std::shared_ptr<AgentToolSession> session = std::make_shared<AgentToolSession>();
};

// Gives the first screen that is not the primary one, or null on a desktop with a single monitor.
QScreen* secondaryScreen()
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            return screen;
    }
    return nullptr;
}

} // namespace

TEST_F(ScreenInputOnDisplay, ActionsAfterAScreenshotOfTheSecondScreenReachAWindowThere)
{
    KOLVI_REQUIRE(Display);
    QScreen* second = secondaryScreen();
    ASSERT_NE(second, nullptr) << "the test desktop has two monitors";
    // The offset of 100 makes the window's point (300, 200) the screen's point (400, 300), so a
    // mix-up of window and screen origins shows in the numbers.
    const QRect window(second->geometry().topLeft() + QPoint(100, 100), QSize(600, 400));
    ProbeWindow probe(window);
    ASSERT_EQ(probe.linesStartingWith("ready").size(), 1) << probe.lines().join('\n').toStdString();

    // With the pointer on the second screen the screenshot shows that screen.
    ASSERT_TRUE(poster->movePointer(window.center()));
    // The move travels on the poster's own connection: the screenshot asks on another.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == window.center(); }, 10'000));
    const AgentToolExecutionResult shot = test::drive(clock, tools.executeTakeScreenshot("call-1", session));
    // Multiplying before dividing keeps the ratio in whole numbers: a 1280×1024 screen gives 1024
    // * 1568 / 1280 = 1254, the fraction dropped.
    const QSize pixels = QSize(1568, second->geometry().height() * 1568 / second->geometry().width());
    EXPECT_EQ(shot.textContent,
              QStringLiteral("Screenshot captured. Dimensions: %1×%2 px. Read x,y coordinates "
                             "straight off this image (its pixel space) for all click/scroll "
                             "actions and for request_user_step.")
                  .arg(pixels.width())
                  .arg(pixels.height()));
    ASSERT_TRUE(shot.screenshotImageData);
    EXPECT_DOUBLE_EQ(session->lastScreenshotScaleX, double(second->geometry().width()) / pixels.width());

    // The model's pixel for the window's point (300, 200).
    const double x = (100 + 300) / session->lastScreenshotScaleX;
    // Left unrounded on purpose. With a vertical scale of 1024/1254, 300 points are pixel 367.38;
    // a whole 367 would scale back to 299.69 and miss the row the probe is expected to report.
    const double y = (100 + 200) / session->lastScreenshotScaleY;
    const QString echo = QStringLiteral("(%1, %2)").arg(qint64(x)).arg(qint64(y));

    EXPECT_EQ(computer(at("double_click", x, y)).textContent, QStringLiteral("Double click at ") + echo);
    EXPECT_EQ(probe.linesStartingWith("double"), QStringList{"double left 300 200"});
    EXPECT_EQ(computer(at("right_click", x, y)).textContent, QStringLiteral("Right click at ") + echo);
    EXPECT_EQ(probe.linesStartingWith("press right"), QStringList{"press right 300 200"});
    EXPECT_EQ(computer(at("left_click", x, y)).textContent, QStringLiteral("Left click at ") + echo);
    // Qt delivers the second press of a double click as a double-click event, so the double click
    // adds one "press left" line and the single click the other. The right click between them
    // keeps Qt from pairing the last press with the earlier ones.
    EXPECT_EQ(probe.linesStartingWith("press left", 2), (QStringList{"press left 300 200", "press left 300 200"}));
    EXPECT_EQ(probe.linesStartingWith("double").size(), 1);
}

TEST_F(ScreenInputOnDisplay, WheelsKeysAndTypedTextArriveInTheFocusedWindow)
{
    KOLVI_REQUIRE(Display);
    const QRect window(QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(50, 60), QSize(500, 300));
    ProbeWindow probe(window);
    ASSERT_EQ(probe.linesStartingWith("ready").size(), 1) << probe.lines().join('\n').toStdString();

    // Before any screenshot the model's coordinates are points of the primary screen.
    const std::pair<const char*, QString> wheels[] = {
        {"up", "wheel 0 120"}, {"down", "wheel 0 -120"}, {"left", "wheel 120 0"}, {"right", "wheel -120 0"}};
    // The probe's lines pile up over the whole test, so the expected total grows by two a
    // direction, up to 8, and the last two lines belong to the current one.
    qsizetype seen = 0;
    for (const auto& [direction, line] : wheels) {
        QJsonObject input = at("scroll", 250, 200);
        input.insert("scroll_direction", direction);
        input.insert("scroll_amount", 2);
        EXPECT_EQ(computer(input).textContent, QStringLiteral("Scrolled %1 2 lines at (250, 200)").arg(direction));
        seen += 2;
        const QStringList received = probe.linesStartingWith("wheel", seen);
        ASSERT_EQ(received.size(), seen) << direction;
        EXPECT_EQ(received.mid(seen - 2), (QStringList{line, line})) << direction;
    }

    EXPECT_EQ(computer(QJsonObject{{"action", "key"}, {"key", "cmd+shift+t"}}).textContent,
              QStringLiteral("Pressed: cmd+shift+t"));
    // The model's cmd arrives as Ctrl. The probe skips presses of bare modifier keys, which leaves
    // one line for the whole combination.
    EXPECT_EQ(probe.linesStartingWith("key"), QStringList{"key Ctrl+Shift+T"});

    // The 35-unit phrase is repeated to 140 and cut to 100, past the 60 characters that the answer
    // quotes, and holds letters that no single keyboard layout is likely to offer.
    const QString text = QString(QStringLiteral("Grüße aus Köln, naïve café — 日本語 ✓ ")).repeated(4).left(100);
    ASSERT_EQ(text.size(), 100);
    EXPECT_EQ(computer(QJsonObject{{"action", "type"}, {"text", text}}).textContent,
              QStringLiteral("Typed: \"") + text.left(60) + QStringLiteral("…\""));
    EXPECT_EQ(probe.linesStartingWith("paste"), QStringList{QStringLiteral("paste ") + text});
    // The probe reports Ctrl+V as a paste, so a second "key" line would mean that text also came
    // as keystrokes.
    EXPECT_EQ(probe.linesStartingWith("key").size(), 1);
}
