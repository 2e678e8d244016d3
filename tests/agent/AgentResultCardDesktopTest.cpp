/*
 * Draws the result card in a real window and compares its place, size and a few pixels with the
 * expected ones. The fake clock drives the card's own timing, while the QTest waits give the
 * window system real time to expose and paint the window, so both kinds of waiting are needed.
 * Each test shows a result, reads the panel's geometry and then saves a picture of that part of
 * the screen.
 */
#include "agent/AgentAccentColor.h"
#include "agent/AgentResultPanelController.h"
#include "support/FakeClock.h"
#include "ui/OwnWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

// A card on the test display, placed by the real pointer and screens; its timing on a fake clock so
// it stays open. The picture is kept with the test artifacts.
TEST(AgentResultCardOnDisplay, AnExpandedCardIsDrawnInTheTopRightCornerOfThePointersScreen)
{
    test::FakeClock clock;
    AgentResultPanelController::Desktop desktop;
    desktop.clock = &clock;
    AgentResultPanelController controller([](const QUuid&) {}, desktop);
    const QUuid task(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    controller.show(AgentTaskResult{QUuid::createUuid(), task, QStringLiteral("Cleaned up the Downloads folder"),
                                    QStringLiteral("Moved 14 installers to the bin, sorted 32 images into Pictures and "
                                                   "left the three PDFs you opened this week where they were.")},
                    agentAccentColor(task));
    OwnWindow* panel = controller.panel();
    // Geometry and pixels mean something only once the window is on screen, so the test stops here
    // if it never gets exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTest::qWait(200);

    const QRect frame = panel->geometry();
    QScreen* screen = panel->screen();
    const QRect available = screen->availableGeometry();
    EXPECT_EQ(frame.size(), QSize(340, 232));
    // QRect::right() is left + width - 1, so the + 1 on both sides gives the true edges, which lie
    // 12 apart.
    EXPECT_EQ(frame.right() + 1, available.right() + 1 - 12);
    EXPECT_EQ(frame.top(), available.top() + 8);

    // grabWindow counts from the screen's own corner while the frame is in desktop coordinates, so
    // the screen's origin is subtracted.
    const QImage shot = screen
                            ->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(),
                                         frame.width(), frame.height())
                            .toImage();
    // QImage::save does not create folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/agent-result-card.png"));
    // The follow-up button is an opaque white capsule near the bottom of the card.
    EXPECT_EQ(shot.pixelColor(250, 232 - 16 - 10), QColor(Qt::white));
    // The card itself is near black under its accent glow.
    EXPECT_LT(shot.pixelColor(332, 120).lightness(), 80);
}

TEST(AgentResultCardOnDisplay, ACollapsedCardKeepsItsTopRightCorner)
{
    test::FakeClock clock;
    AgentResultPanelController::Desktop desktop;
    desktop.clock = &clock;
    AgentResultPanelController controller([](const QUuid&) {}, desktop);
    const QUuid task = QUuid::createUuid();
    controller.show(AgentTaskResult{QUuid::createUuid(), task, QStringLiteral("Renamed the photos"), QString()},
                    agentAccentColor(task));
    OwnWindow* panel = controller.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QRect expanded = panel->geometry();
    controller.collapse();
    // Runs the collapse to its end on the fake clock; the real wait after it lets the smaller
    // window be painted.
    clock.advance(std::chrono::milliseconds(400));
    QTest::qWait(200);

    const QRect collapsed = panel->geometry();
    EXPECT_EQ(collapsed.size(), QSize(88, 88));
    // The width shrinks from 340 to 88, so the left edge moves 252 to the right while the right
    // edge stays.
    EXPECT_EQ(collapsed.topRight(), expanded.topRight());
    QScreen* screen = panel->screen();
    const QImage shot =
        screen->grabWindow(0, collapsed.x() - screen->geometry().x(), collapsed.y() - screen->geometry().y(), 88, 88)
            .toImage();
    shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/agent-result-bubble.png"));
}
