/*
 * Covers the result card from its colour and float delay through its view to the controller that
 * places it on screen. The view tests change a model and watch the view follow, while clicks come
 * back through callbacks that only count. The controller tests replace the pointer, the screens,
 * the covered region and the clock, so each move and timeout happens exactly when the test asks
 * for it.
 */
#include "agent/AgentAccentColor.h"
#include "agent/AgentResultBubble.h"
#include "agent/AgentResultCardView.h"
#include "agent/AgentResultExpandedCard.h"
#include "agent/AgentResultPanelController.h"
#include "agent/PaintedButton.h"
#include "support/FakeClock.h"
#include "ui/OwnWindow.h"

#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

const QUuid exampleTask(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));

// Every call makes a new result ID, so two results for the same task are still different results.
AgentTaskResult resultOf(const QUuid& taskID, const QString& title = QStringLiteral("Sorted the downloads"))
{
    return AgentTaskResult{QUuid::createUuid(), taskID, title, QStringLiteral("Moved 12 files into folders by type.")};
}

} // namespace

TEST(AgentAccentColorTest, TheTaskBytesChooseTheColourAndTheFloatDelay)
{
    EXPECT_EQ(agentAccentIndex(exampleTask), 3);
    EXPECT_EQ(agentAccentColor(exampleTask), agentAccentPalette().at(3));
    // The delay is in seconds: 377 / 510 * 1.95 is about 1.4415. The two calls pass results with
    // different IDs and get the same delay, so it does not depend on the result's ID.
    EXPECT_NEAR(floatPhaseDelay(resultOf(exampleTask)).count(), 377.0 / 510.0 * 1.95, 1e-9);
    EXPECT_NEAR(floatPhaseDelay(resultOf(exampleTask)).count(), 1.4415, 1e-4);

    // A default QUuid is all zeros, which gives the first colour and no delay.
    const QUuid zero;
    EXPECT_EQ(agentAccentIndex(zero), 0);
    EXPECT_EQ(agentAccentColor(zero), QColor::fromRgbF(0.36f, 0.55f, 1.0f));
    EXPECT_EQ(floatPhaseDelay(resultOf(zero)).count(), 0);
    EXPECT_EQ(floatPhaseDelay(std::nullopt).count(), 0) << "a card without a result floats at once";
    EXPECT_EQ(agentAccentPalette().size(), 12);
}

// The model, clock and counters are declared before the view because the view takes them in its
// constructor and its callbacks write to the counters; being last, it is also destroyed first. The
// three callbacks are, in order, follow up, done and expand.
class AgentResultCardViewTest : public ::testing::Test {
protected:
    AgentResultCardViewTest()
        : view(model, clock, {[this] { ++followUps; }, [this] { ++dones; }, [this] { ++expands; }})
    {
        view.resize(340, 232);
    }
    AgentResultExpandedCard& card() { return *view.expandedCard(); }

    test::FakeClock clock;
    AgentResultCardModel model;
    int followUps = 0;
    int dones = 0;
    int expands = 0;
    AgentResultCardView view;
};

TEST_F(AgentResultCardViewTest, CopyPutsTheSummaryOnTheClipboardAndNothingWithoutAResult)
{
    model.setResult(resultOf(exampleTask));
    QTest::mouseClick(card().copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Moved 12 files into folders by type."));
    EXPECT_EQ(card().summaryLabel()->text(), QStringLiteral("Moved 12 files into folders by type."));
    EXPECT_EQ(followUps + dones + expands, 0) << "copying is the card's own business";

    // Clearing the result empties the labels, and a copy then replaces the earlier clipboard text
    // with an empty one instead of leaving it there.
    model.setResult(std::nullopt);
    QTest::mouseClick(card().copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_EQ(card().titleText(), QString());
    EXPECT_EQ(card().summaryLabel()->text(), QString());
}

TEST_F(AgentResultCardViewTest, TheFollowUpButtonSaysWhenItListensAndStillSends)
{
    model.setResult(resultOf(exampleTask));
    EXPECT_EQ(card().followUpText(), QStringLiteral("Follow up with agent"));
    model.setFollowUpListening(true);
    EXPECT_EQ(card().followUpText(), QStringLiteral("Listening\u2026 tap to send"));
    // Listening changes the button's wording but not its effect: the click still reports one
    // follow-up, and the close button reports done.
    QTest::mouseClick(card().followUpButton(), Qt::LeftButton);
    QTest::mouseClick(card().closeButton(), Qt::LeftButton);
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(dones, 1);
}

TEST_F(AgentResultCardViewTest, TheBubbleOpensOnHoverAndFloatsAfterItsDelay)
{
    model.setResult(resultOf(exampleTask));
    view.show();
    model.setExpanded(false);
    AgentResultBubble& bubble = *view.bubble();
    ASSERT_TRUE(bubble.isVisible());
    EXPECT_FALSE(card().isVisible());
    EXPECT_EQ(bubble.floatOffset(), AgentResultBubble::floatDistance) << "waits for its phase delay";
    // The bubble rests at +floatDistance for about 1441 ms and then takes 1950 ms to reach
    // -floatDistance, so 975 ms into the move it is near 0. The tolerance leaves room for the
    // fraction of a millisecond dropped from the delay and for the animation's steps.
    clock.advance(1441ms + 975ms);
    EXPECT_NEAR(bubble.floatOffset(), 0, 0.2) << "halfway up";
    clock.advance(975ms);
    EXPECT_NEAR(bubble.floatOffset(), -AgentResultBubble::floatDistance, 0.05);

    QPointF inside(44, 44);
    QEnterEvent enter(inside, inside, bubble.mapToGlobal(inside));
    // The enter event is sent by hand, so no real pointer has to be over the bubble. Hovering and
    // clicking each ask to expand once, which makes two.
    QCoreApplication::sendEvent(&bubble, &enter);
    QTest::mouseClick(&bubble, Qt::LeftButton);
    EXPECT_EQ(expands, 2);
}

// A card on a 1920 by 1080 screen whose top 30 points are a panel bar; the pointer is the test's.
class AgentResultPanelControllerTest : public ::testing::Test {
protected:
    // Global coordinates here have y pointing up, so the visible area from 0 to 1050 leaves the
    // bar at the top, between 1050 and 1080. Qt's coordinates have y pointing down, where the same
    // bar covers 0 to 30. The pointer and covered lambdas read the fixture's fields on every call,
    // so a test can change either after the controller is built.
    AgentResultPanelControllerTest()
    {
        AgentResultPanelController::Desktop desktop;
        desktop.clock = &clock;
        desktop.pointerLocation = [this] { return pointer; };
        desktop.screens = [] {
            const AgentResultPanelController::ScreenArea screen{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1050)};
            return AgentResultPanelController::Screens{{screen}, screen};
        };
        desktop.coordinates = [] { return GlobalCoordinates(QRectF(0, 0, 1920, 1080)); };
        desktop.covered = [this] { return covered; };
        controller =
            std::make_unique<AgentResultPanelController>([this](const QUuid& id) { followUps << id; }, desktop);
        controller->onDismiss = [this] { ++dismissals; };
    }
    // Moves the pointer (global coordinates) and lets the card notice.
    void movePointer(QPointF to)
    {
        pointer = to;
        // One sampling interval has to pass before the controller reads the new position, so each
        // move also costs 50 ms of fake time.
        clock.advance(AgentResultPanelController::pointerSampleInterval);
    }
    QRect geometry() const { return controller->panel()->geometry(); }

    test::FakeClock clock;
    // The card covers 1568 to 1908 across and, with y pointing up, 810 to 1042, so this point is
    // inside it.
    QPointF pointer{1700, 900}; // over the card
    QRegion covered; // the panel's place, in Qt's coordinates
    QList<QUuid> followUps;
    int dismissals = 0;
    // Declared last so that it is destroyed before the clock and the fields its callbacks use.
    std::unique_ptr<AgentResultPanelController> controller;
};

TEST_F(AgentResultPanelControllerTest, TheCardSitsUnderTheTopRightCornerOfTheVisibleArea)
{
    // The left edge is 1920 - 12 - 340 = 1568 and the top is 30 + 8 = 38.
    controller->show(resultOf(exampleTask), agentAccentColor(exampleTask));
    // 12 from the right edge and 8 below the bar.
    EXPECT_EQ(geometry(), QRect(1568, 38, 340, 232));
    EXPECT_TRUE(controller->panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(controller->panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // Each place in the stack moves the card down by 64, so index 2 adds 128. The clock does not
    // advance before the check, so this layout takes effect at once.
    controller->stackIndex = 2;
    controller->layoutPanel(true, false);
    EXPECT_EQ(geometry(), QRect(1568, 38 + 128, 340, 232));
}

TEST_F(AgentResultPanelControllerTest, TheCardStandsBesideTheOpenPanel)
{
    // The region spans 1248 to 1912 and would overlap the card's usual place. The card moves left
    // until its right edge is 8 short of the region, at 1240, and the collapsed bubble keeps that
    // same right edge.
    covered = QRegion(1248, 32, 664, 700);
    controller->show(resultOf(exampleTask), agentAccentColor(exampleTask));
    EXPECT_EQ(geometry(), QRect(1248 - 8 - 340, 38, 340, 232));
    controller->collapse();
    clock.advance(400ms);
    EXPECT_EQ(geometry(), QRect(1248 - 8 - 88, 38, 88, 88));
    // A panel as wide as the screen leaves room only below it.
    covered = QRegion(0, 32, 1920, 300);
    // The card was collapsed just before, yet this layout gives the full size. The region ends at
    // 332, so the card's top is at 340 and its left edge returns to 1568.
    controller->layoutPanel(true, false);
    EXPECT_EQ(geometry(), QRect(1568, 32 + 300 + 8, 340, 232));
}

TEST_F(AgentResultPanelControllerTest, ThePointerLeavingCollapsesTheCardTowardsItsTopRightCorner)
{
    controller->show(resultOf(exampleTask), agentAccentColor(exampleTask));
    movePointer(QPointF(200, 200));
    // The 0.6 s count begins when the sample notices the pointer outside: at 550 ms the card is
    // still open, and 50 ms later it collapses. The further 400 ms let the shrinking finish.
    clock.advance(550ms);
    EXPECT_TRUE(controller->model().isExpanded());
    clock.advance(50ms);
    EXPECT_FALSE(controller->model().isExpanded());
    clock.advance(400ms);
    EXPECT_EQ(geometry(), QRect(1908 - 88, 38, 88, 88));
}

TEST_F(AgentResultPanelControllerTest, TheCollapseCountsFromTheFirstMoveOutside)
{
    controller->show(resultOf(exampleTask), agentAccentColor(exampleTask));
    movePointer(QPointF(200, 200));
    // Samples outside must not restart the count. These five use 250 ms, and 300 more make 550
    // with the card still open; the last 50 complete the 600.
    for (int step = 0; step < 5; ++step)
        movePointer(QPointF(210 + step, 200)); // 250 ms more of moving about outside
    clock.advance(300ms);
    EXPECT_TRUE(controller->model().isExpanded());
    clock.advance(50ms);
    EXPECT_FALSE(controller->model().isExpanded()) << "0.6 s after the first move out";
}

TEST_F(AgentResultPanelControllerTest, APointerBackInsideKeepsTheCardOpenAndACollapsedCardOpensOnlyFromItsView)
{
    controller->show(resultOf(exampleTask), agentAccentColor(exampleTask));
    movePointer(QPointF(200, 200));
    // Coming back before the 0.6 s are over cancels the waiting collapse instead of only delaying
    // it.
    movePointer(QPointF(1700, 900));
    clock.advance(1s);
    EXPECT_TRUE(controller->model().isExpanded());
    EXPECT_FALSE(controller->isCollapsePending());

    controller->collapse();
    movePointer(QPointF(1850, 1000)); // over the bubble
    clock.advance(1s);
    EXPECT_FALSE(controller->model().isExpanded()) << "pointer tracking never expands";
    // Opening needs an explicit call, which in use comes from the view's hover or click.
    controller->expand();
    EXPECT_TRUE(controller->model().isExpanded());
    clock.advance(400ms);
    EXPECT_EQ(geometry(), QRect(1568, 38, 340, 232));
}

TEST_F(AgentResultPanelControllerTest, ShowingAgainReplacesTheResultInPlaceAndExpands)
{
    controller->show(resultOf(exampleTask), agentAccentColor(exampleTask));
    controller->collapse();
    clock.advance(400ms);
    const AgentTaskResult newer = resultOf(exampleTask, QStringLiteral("Sorted them again"));
    // The card is still collapsed here, and the geometry is read without advancing the clock, so
    // showing again has to restore the full size immediately.
    controller->show(newer, Qt::red);
    EXPECT_EQ(geometry(), QRect(1568, 38, 340, 232)) << "at once, not animated";
    EXPECT_EQ(controller->model().result(), newer);
    EXPECT_EQ(controller->model().accentColor(), QColor(Qt::red));
    EXPECT_TRUE(controller->model().isExpanded());
}

TEST_F(AgentResultPanelControllerTest, TheButtonsFollowUpWithTheTaskAndCloseTheCardOnce)
{
    controller->show(resultOf(exampleTask), agentAccentColor(exampleTask));
    AgentResultExpandedCard& card = *controller->view()->expandedCard();
    QTest::mouseClick(card.followUpButton(), Qt::LeftButton);
    // The callback receives the task's ID, not that of the result.
    EXPECT_EQ(followUps, QList<QUuid>({exampleTask}));

    QTest::mouseClick(card.closeButton(), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    // The panel is gone after the close click, so the card reference above must not be used from
    // here on.
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_FALSE(controller->model().result().has_value());
    movePointer(QPointF(10, 10));
    clock.advance(1s);
    EXPECT_EQ(clock.pendingCount(), 0) << "no pointer sampling or collapse left";
}
