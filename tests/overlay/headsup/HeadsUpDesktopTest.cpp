/*
 * Shows the shortcut hint and the mascot in real windows and judges them by the colours that reach
 * the screen. Two kinds of time run side by side: animations follow a test clock that is advanced
 * by hand, while exposure and painting happen in real time and are polled for up to five seconds.
 * Each test first brings the animation to its settled pose, then grabs the window's area until the
 * expected colours appear, saves the last picture and compares single points in it.
 */
#include "overlay/headsup/YorbKeyboardHintController.h"
#include "overlay/headsup/YorbKeyboardHintView.h"
#include "overlay/headsup/YorbMascotView.h"
#include "support/FakeClock.h"
#include "support/TestDesktop.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

void keep(const QImage& shot, const QString& name)
{
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/") + name));
}

// What the screen shows inside the widget's area.
QImage grab(QWidget& window)
{
    // Window id 0 asks for the screen itself, so the picture includes whatever lies over the
    // widget or shows through it.
    return window.screen()->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage();
}

// Wide limits allow for blending and colour noise. Blue 200 with red 130 fails, as they differ by
// just 70; white fails on its red.
bool isAccentBlue(QColor colour)
{
    return colour.blue() > 180 && colour.red() < 150 && colour.blue() - colour.red() > 80;
}

bool isMint(QColor colour)
{
    return colour.green() > 170 && colour.red() < 170 && colour.green() - colour.blue() > 10;
}

bool isDark(QColor colour)
{
    return colour.red() + colour.green() + colour.blue() < 150;
}

} // namespace

TEST(HeadsUpDesktop, TheShortcutHintLightsTheChordsKeysOnScreen)
{
    KOLVI_REQUIRE(Display);
    test::FakeClock clock;
    YorbKeyboardHintController hint(clock);
    hint.show();
    // show() leaves the card in its hidden pose; this turn of the clock starts its entry.
    clock.advance(0ms);
    hint.setHighlight({QStringLiteral("control"), QStringLiteral("option")},
                      QStringLiteral("Hold Ctrl+Alt  —  talk to Kolvi"));
    // Long enough for the entry and the key lights to settle, so the polling below waits for
    // painting alone.
    clock.advance(2s);
    QWidget& panel = *hint.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The hint appears while the user works in another window, so it must not take the focus.
    EXPECT_FALSE(panel.isActiveWindow());

    const YorbKeyboardHintView& view = *hint.view();
    // Above each key's label, inside its fill.
    const auto fillOf = [&view](const char* key) {
        return view.keyRect(QString::fromLatin1(key)).center().toPoint() - QPoint(0, 8);
    };
    const QPoint control = fillOf("control");
    // Shift is probed below its label, again to hit the fill and not the lettering.
    const QPoint shift = view.keyRect(QStringLiteral("shift")).center().toPoint() + QPoint(0, 8);
    const QPoint card = view.cardRect().topLeft().toPoint() + QPoint(40, 8);
    QImage shot;
    const bool drawn = QTest::qWaitFor(
        [&] {
            shot = grab(panel);
            return isAccentBlue(shot.pixelColor(control));
        },
        5000);
    // Saved before the colour checks, so a failing run leaves its picture behind too.
    keep(shot, QStringLiteral("keyboard-hint.png"));
    EXPECT_TRUE(drawn) << "the lit Ctrl key: " << shot.pixelColor(control).name().toStdString();
    EXPECT_TRUE(isAccentBlue(shot.pixelColor(fillOf("option"))));
    EXPECT_TRUE(isDark(shot.pixelColor(shift))) << "Shift stays dark: " << shot.pixelColor(shift).name().toStdString();
    EXPECT_TRUE(isDark(shot.pixelColor(card))) << "the card: " << shot.pixelColor(card).name().toStdString();
}

TEST(HeadsUpDesktop, TheMascotStandsWithOpenEyesLookingAtThePointer)
{
    KOLVI_REQUIRE(Display);
    test::FakeClock clock;
    QWidget home;
    // Without a frame, x() and y(), which grab() uses, are also the origin of the content, so
    // points in the widget are points in the picture.
    home.setWindowFlag(Qt::FramelessWindowHint);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(24, 26, 32));
    home.setPalette(palette);
    home.setAutoFillBackground(true);
    // A random number of 0.9 puts the first blink 2200 + 0.9 × 3400 = 5260 ms away, far beyond the
    // 500 ms the clock advances here.
    auto* mascot = new YorbMascotView(
        CompanionVoiceState::idle, std::nullopt, clock, [] { return 0.9; }, &home);
    auto* layout = new QVBoxLayout(&home);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(mascot);
    // Placed away from wherever earlier tests left the desktop's pointer: hovered, it would squint.
    home.adjustSize();
    const QRect left(QPoint(100, 100), home.size());
    // A pointer inside the window or within 20 pixels of it sends the window to the right, which
    // leaves at least 180 pixels between them.
    home.move(left.adjusted(-20, -20, 20, 20).contains(QCursor::pos()) ? left.topRight() + QPoint(200, 0)
                                                                       : left.topLeft());
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    // At 200 of the 300 units of reach the gaze shifts by 3.4 × 200 / 300, about 2.3, hence the 2
    // added to the eye's x below.
    mascot->setPointerLocation(YorbMascotView::frameCentre + QPointF(200, 0));
    clock.advance(500ms);

    const QPoint origin = mascot->mapTo(&home, QPoint(0, 0));
    // The body below the eyes, and the right eye moved towards the pointer.
    const QPoint body = origin + QPoint(106, 120);
    const QPoint rightEye = origin + QPoint(106 + 20 + 2, 88 + 2);
    QImage shot;
    const bool drawn = QTest::qWaitFor(
        [&] {
            // The test clock stands still during the wait, so each poll asks for a new paint
            // itself.
            mascot->update();
            shot = grab(home);
            // The window's background, 24 + 26 + 32 = 82, would pass as dark too, so the mint body
            // has to show as well.
            return isMint(shot.pixelColor(body)) && isDark(shot.pixelColor(rightEye));
        },
        5000);
    keep(shot, QStringLiteral("mascot.png"));
    EXPECT_TRUE(drawn) << "body " << shot.pixelColor(body).name().toStdString() << ", eye "
                       << shot.pixelColor(rightEye).name().toStdString();
}
