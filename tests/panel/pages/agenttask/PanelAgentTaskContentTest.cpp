/*
 * Checks the page for a running agent task by changing the agent manager's state and reading what
 * the widgets then show. Two small coroutines play the waiting side: each suspends on a
 * confirmation or a user step and writes to shared storage once the manager resumes it. The
 * fixture wraps them, so a test opens a wait, presses a button on the matching card, lets events
 * run and reads the stored result. Layout tests first settle the page at the height it asks for,
 * then compare rectangles in page coordinates.
 */
#include "panel/pages/agenttask/PanelAgentTaskContent.h"

#include "agent/YorbAgentManager.h"
#include "glass/PanelColors.h"
#include "panel/FakePanelContext.h"
#include "panel/kit/FilledTextButton.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/pages/agenttask/AgentCommandView.h"
#include "panel/pages/agenttask/AgentConfirmationCard.h"
#include "panel/pages/agenttask/AgentStepRowView.h"
#include "panel/pages/agenttask/UserStepCard.h"
#include "ui/ElidedLabel.h"
#include "ui/YorbPalette.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kolvi;

namespace {

using Indicator = AgentStepRowView::Indicator;

// The strings are taken by value because the coroutine's frame outlives the call that started it;
// references to the caller's temporaries would dangle after the first suspension. The manager is a
// reference, so it has to outlive the wait. The answer is shared, which lets both the test and the
// suspended frame hold it.
QCoro::Task<> waitForConfirmation(YorbAgentManager& manager, QString title, QString command, QString reason,
                                  std::shared_ptr<std::optional<bool>> answer)
{
    *answer = co_await manager.awaitCommandConfirmation(title, command, reason);
}

// The flag turns true only after the co_await returns, so false means the coroutine is still
// suspended. How the step ended is not kept here; a test that cares reads the manager's
// pendingStepResumeOutcome().
QCoro::Task<> waitForUserStep(YorbAgentManager& manager, QString label, UserStepWaitMode mode,
                              std::shared_ptr<bool> resumed)
{
    co_await manager.awaitUserStep(QJsonObject(), 40, 40, label, std::nullopt, std::nullopt, mode);
    *resumed = true;
}

// Each call makes a fresh id, so two steps with the same summary are still different steps. To
// change an existing step, copy it from the manager so that its id is kept.
AgentStep step(const QString& summary, AgentStepStatus status = AgentStepStatus::running)
{
    return {QUuid::createUuid(), QStringLiteral("bash"), summary, status, std::nullopt};
}

// The area of view inside page, as laid out.
QRect areaIn(const QWidget& page, const QWidget& view)
{
    // mapTo() needs page to be an ancestor of view. It adds up the offsets of the widgets in
    // between, so views with different parents can be compared in one coordinate system.
    return QRect(view.mapTo(&page, QPoint(0, 0)), view.size());
}

// The page and the manager share one fake context, so a change made on the manager reaches the
// page with no further wiring. The pointers returned by the helpers are also held by the suspended
// coroutines, so a test that drops its copy leaves no dangling target behind.
class PanelAgentTaskContentTest : public ::testing::Test {
protected:
    // The member initializers have run by now, so page exists. Showing it lets the geometry checks
    // and the key presses act on a visible widget.
    PanelAgentTaskContentTest() { page->show(); }

    // Opens a confirmation and returns where its answer will appear. The optional stays empty
    // while the command waits, then holds true for allowed or false for denied.
    std::shared_ptr<std::optional<bool>> confirm(const QString& command,
                                                 const QString& reason = QStringLiteral("It deletes files."),
                                                 const QString& title = QStringLiteral("Confirm command"))
    {
        auto answer = std::make_shared<std::optional<bool>>();
        // The task is not kept: the coroutine runs at once up to its first suspension, so the
        // request is already pending when this returns, and it carries on by itself when answered.
        waitForConfirmation(manager, title, command, reason, answer);
        return answer;
    }

    std::shared_ptr<bool> userStep(const QString& label, UserStepWaitMode mode = UserStepWaitMode::click)
    {
        auto resumed = std::make_shared<bool>(false);
        waitForUserStep(manager, label, mode, resumed);
        return resumed;
    }

    // The page laid out at the height it asks for, as the panel fits it; that height. A change
    // climbs the nested layouts one posted request at a time, so fit until the height holds.
    int layOut()
    {
        // No size hint of the page equals -1 once it has a layout, so at least one fit takes
        // place. If the hint is 300 and the resize makes it 340, a second round applies 340, and
        // the loop ends when the hint still says 340. Ten rounds bound a layout that never
        // settles.
        int height = -1;
        for (int fits = 0; fits < 10 && page->sizeHint().height() != height; ++fits) {
            QCoreApplication::processEvents();
            height = page->sizeHint().height();
            page->resize(page->width(), height);
            QCoreApplication::processEvents();
        }
        return height;
    }

    // A name that matches no widget also counts as not shown, so a false result alone does not
    // prove that the widget exists. The tests therefore expect each name to be shown in some other
    // state as well.
    bool shown(const char* name) const
    {
        const auto* view = page->findChild<QWidget*>(QString::fromLatin1(name));
        return view && view->isVisibleTo(page.get());
    }

    // Both cards can be asked for while they are hidden, which is how the tests check that they
    // are. The references are valid only as long as page is, so neither accessor may be used after
    // page.reset().
    AgentConfirmationCard& confirmation() const { return *page->confirmationCard(); }
    UserStepCard& yourTurn() const { return *page->userStepCard(); }

    // The order matters: manager refers into fakes, and page is built from it. Members are
    // destroyed in reverse, so the page goes before the context it uses.
    test::FakePanelContext fakes;
    YorbAgentManager& manager = fakes.agent;
    std::unique_ptr<PanelAgentTaskContent> page = std::make_unique<PanelAgentTaskContent>(fakes.context());
};

} // namespace

// Checks each status twice, first the look that lookFor() works out and then a row built from a
// step with that status, so that neither the rule nor its use in the widget can change unnoticed.
TEST(AgentStepRowViewTest, EachStatusHasItsIndicatorAndInk)
{
    test::FakeClock clock;
    const QColor secondary = PanelColors::adaptiveTextColor(0.75);
    const QColor tertiary = PanelColors::adaptiveTextColor(0.52);
    // A running step has a spinner and no dot, so its dot colour is an invalid QColor. Denied and
    // failed steps share one look, with the dot in the same ink as the text.
    const struct {
        AgentStepStatus status;
        AgentStepRowView::Look look;
    } table[] = {
        {AgentStepStatus::running, {Indicator::spinner, QColor(), secondary}},
        {AgentStepStatus::awaitingConfirmation, {Indicator::dot, YorbPalette::orange(), secondary}},
        {AgentStepStatus::completed, {Indicator::dot, QColor(0x34, 0xD3, 0x99), tertiary}},
        {AgentStepStatus::denied, {Indicator::dot, tertiary, tertiary}},
        {AgentStepStatus::failed, {Indicator::dot, tertiary, tertiary}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(int(row.status));
        EXPECT_EQ(AgentStepRowView::lookFor(row.status, secondary, tertiary), row.look);
        const AgentStepRowView view(step(QStringLiteral("ls ~"), row.status), secondary, tertiary, clock);
        // Comparing two booleans checks both directions: the running row must have a spinner and
        // the other rows must have none.
        EXPECT_EQ(view.findChild<PanelSpinner*>() != nullptr, row.look.indicator == Indicator::spinner);
        EXPECT_EQ(view.summary()->palette().color(QPalette::WindowText), row.look.textColor);
        // The full text is compared because an elided label may draw a shortened one when the row
        // is narrow.
        EXPECT_EQ(view.summary()->fullText(), QStringLiteral("ls ~"));
    }
}

// Takes one page from no steps to a first step, then to a waiting command and back, checking at
// each stage both the parts that appear and the ones they replace.
TEST_F(PanelAgentTaskContentTest, WorkingRowUntilTheFirstStepAndTheTriangleWhileACommandWaits)
{
    EXPECT_TRUE(shown("workingRow"));
    EXPECT_FALSE(shown("stepsCard"));
    EXPECT_TRUE(shown("busySpinner"));
    EXPECT_FALSE(shown("waitingSymbol"));
    EXPECT_FALSE(confirmation().isVisibleTo(page.get()));
    EXPECT_FALSE(yourTurn().isVisibleTo(page.get()));

    // No events are processed between this call and the checks below, so the page has to react to
    // the manager synchronously.
    manager.appendAgentStep(step(QStringLiteral("echo hi")));
    EXPECT_FALSE(shown("workingRow"));
    EXPECT_TRUE(shown("stepsCard"));
    EXPECT_EQ(page->findChildren<AgentStepRowView*>().size(), 1);

    auto answer = confirm(QStringLiteral("rm -rf ~/x"));
    EXPECT_TRUE(shown("waitingSymbol"));
    EXPECT_FALSE(shown("busySpinner"));
    EXPECT_TRUE(confirmation().isVisibleTo(page.get()));

    // The loop clears the request once it has its answer: the spinner returns.
    confirmation().allowButton()->click();
    manager.setPendingConfirmationRequest(std::nullopt);
    EXPECT_TRUE(shown("busySpinner"));
    EXPECT_FALSE(shown("waitingSymbol"));
    EXPECT_FALSE(confirmation().isVisibleTo(page.get()));
    EXPECT_GT(fakes.resizes, 0) << "the panel fits itself to the page as it changes";
}

// The second request arrives while the first is still unanswered, so the card also has to drop the
// old title and reason for the newest ones.
TEST_F(PanelAgentTaskContentTest, TheCardSaysWhatItAsksToConfirmAndWhy)
{
    const struct {
        QString title;
        QString call;
        QString reason;
    } requests[] = {
        {QStringLiteral("Confirm command"), QStringLiteral("rm -rf ~/x"),
         QStringLiteral("This command will permanently delete files.")},
        {QStringLiteral("Confirm file write"), QStringLiteral("write_file ~/.profile\nexport PATH=~/bin:$PATH"),
         QStringLiteral("This writes outside the folders the agent may change without asking.")},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.title.toStdString());
        auto answer = confirm(request.call, request.reason, request.title);
        EXPECT_EQ(confirmation().title()->text(), request.title);
        EXPECT_EQ(confirmation().riskReason()->text(), request.reason);
    }
}

TEST_F(PanelAgentTaskContentTest, AllowOrDenyAnswersTheCommandOnceAndAKeyNeverDoes)
{
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        auto answer = confirm(QStringLiteral("rm -rf ~/x"));
        // Return and Space reach nothing: no answer button takes the keyboard or is a default.
        for (FilledTextButton* button : {confirmation().allowButton(), confirmation().denyButton()})
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        // The keys are sent to the page itself, where a default button or a shortcut would pick
        // them up.
        QTest::keyClick(page.get(), Qt::Key_Return);
        QTest::keyClick(page.get(), Qt::Key_Space);
        QCoreApplication::processEvents();
        // This tests whether the optional is empty, not whether the answer was no: a denial would
        // hold false and still fail here.
        EXPECT_FALSE(*answer);

        FilledTextButton* chosen = allow ? confirmation().allowButton() : confirmation().denyButton();
        FilledTextButton* other = allow ? confirmation().denyButton() : confirmation().allowButton();
        chosen->click();
        // Only the first press may count. With allow set to false the presses are deny, deny,
        // allow, and the stored answer must stay false.
        chosen->click();
        other->click();
        // Gives the waiting coroutine a chance to resume and store its answer before it is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(*answer, std::optional(allow));
        EXPECT_FALSE(manager.isAwaitingConfirmation());
        // Answering and clearing are separate steps. Without this the next round would begin with
        // the old request still recorded.
        manager.setPendingConfirmationRequest(std::nullopt);
    }
}

// Runs every listed wait mode through the same card, since the button has to end the wait even
// when the step expects a right click or a hover.
TEST_F(PanelAgentTaskContentTest, ContinueSendsTheWordContinueWhateverTheStepWaitsFor)
{
    for (const UserStepWaitMode mode : {UserStepWaitMode::click, UserStepWaitMode::rightClick, UserStepWaitMode::hover,
                                        UserStepWaitMode::userSaysContinue}) {
        SCOPED_TRACE(int(mode));
        auto resumed = userStep(QStringLiteral("Click the blue Save button"), mode);
        ASSERT_TRUE(yourTurn().isVisibleTo(page.get()));
        EXPECT_EQ(yourTurn().label()->text(), QStringLiteral("Click the blue Save button"));
        EXPECT_EQ(yourTurn().continueButton()->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(page.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // From the second round on, this also shows that the surplus press at the end of the round
        // before was not saved up for the next step.
        EXPECT_FALSE(*resumed);

        yourTurn().continueButton()->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(*resumed);
        // The outcome is the same as if the user had spoken the word, so it does not depend on the
        // mode.
        EXPECT_EQ(manager.pendingStepResumeOutcome(),
                  UserStepResumeOutcome::spokeTranscript(QStringLiteral("continue")));
        EXPECT_FALSE(yourTurn().isVisibleTo(page.get()));
        // A second press finds no step waiting.
        yourTurn().continueButton()->click();
    }
}

// Opens a command confirmation and a user step together, so that a single press on Stop has to end
// both waits as well as the task.
TEST_F(PanelAgentTaskContentTest, StopEndsTheTaskAndDeniesAWaitingCommand)
{
    manager.setRunningAgentTask(true);
    manager.appendAgentStep(step(QStringLiteral("rm -rf ~/x"), AgentStepStatus::awaitingConfirmation));
    auto answer = confirm(QStringLiteral("rm -rf ~/x"));
    auto resumed = userStep(QStringLiteral("Open the folder"));

    auto* stop = page->findChild<QAbstractButton*>(QStringLiteral("stopButton"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->accessibleName(), QStringLiteral("Stop task"));
    stop->click();
    QCoreApplication::processEvents();

    EXPECT_FALSE(manager.isRunningAgentTask());
    EXPECT_TRUE(manager.agentSteps().isEmpty());
    EXPECT_EQ(*answer, std::optional(false));
    // This says only that the wait ended. A step left suspended would keep its coroutine waiting
    // after the task is gone.
    EXPECT_TRUE(*resumed);

    // A page that is gone is never written to.
    page.reset();
    manager.appendAgentStep(step(QStringLiteral("echo later")));
    auto later = confirm(QStringLiteral("rm -rf ~/y"));
    // The request is recorded by the manager, which outlives the page, so it stays pending
    // although no card shows it.
    EXPECT_TRUE(manager.pendingConfirmationRequest());
}

// Fills each part that can grow, the steps, the command and both cards at once, then checks that
// the extra content scrolls instead of pushing buttons off the page.
TEST_F(PanelAgentTaskContentTest, ALongTaskKeepsBothCardsAndTheirButtonsOnScreen)
{
    for (int n = 1; n <= 12; ++n)
        manager.appendAgentStep(step(QStringLiteral("step %1").arg(n), AgentStepStatus::completed));
    QStringList lines;
    for (int n = 1; n <= 8; ++n)
        lines << QStringLiteral("rm -rf ~/folder-%1").arg(n);
    const QString command = lines.join(QLatin1Char('\n'));
    auto answer = confirm(command);
    auto resumed = userStep(QStringLiteral("Then close the window"));
    // Kept for later: the page must ask for exactly this height again after many more steps.
    const int height = layOut();
    ASSERT_LE(height, 720) << "fits a small screen";

    // Confirmation first, then the user's step, both whole within the page.
    const QRect confirmationArea = areaIn(*page, confirmation());
    const QRect yourTurnArea = areaIn(*page, yourTurn());
    // QRect::bottom() is the last row inside the rectangle, so a strict comparison is enough to
    // rule out any overlap.
    EXPECT_LT(confirmationArea.bottom(), yourTurnArea.top());
    for (const QWidget* button :
         {static_cast<QWidget*>(confirmation().allowButton()), static_cast<QWidget*>(confirmation().denyButton()),
          static_cast<QWidget*>(yourTurn().continueButton())}) {
        EXPECT_TRUE(button->isVisibleTo(page.get()));
        EXPECT_TRUE(page->rect().contains(areaIn(*page, *button))) << areaIn(*page, *button).y();
    }
    // The whole command is there, every line of it, even where it scrolls.
    EXPECT_EQ(confirmation().command()->toPlainText(), manager.pendingConfirmationRequest()->displayedCommand());
    EXPECT_TRUE(confirmation().command()->toPlainText().contains(QStringLiteral("folder-8")));

    // The step list scrolls within its cap, at its newest step.
    const QScrollArea& list = *page->stepList();
    EXPECT_LE(list.height(), PanelAgentTaskContent::maxStepListHeight);
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    // Without a scroll range the check above would hold trivially, with both values at 0.
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0);
    const QList<AgentStepRowView*> rows = page->findChildren<AgentStepRowView*>();
    ASSERT_EQ(rows.size(), 12);
    const QWidget& newest = *rows.last();
    // Being at the maximum is not enough on its own; the newest row must also lie wholly inside
    // the visible part of the list.
    EXPECT_TRUE(list.viewport()->rect().contains(QRect(newest.mapTo(list.viewport(), QPoint(0, 0)), newest.size())));

    // However long the task runs, the page grows no taller.
    for (int n = 13; n <= 40; ++n)
        manager.appendAgentStep(step(QStringLiteral("step %1").arg(n)));
    // The list was already at its cap with 12 steps, so going to 40 changes only its scroll range.
    EXPECT_EQ(layOut(), height);

    // Nor does a command of any length: it scrolls within its box, the buttons below it.
    manager.answerConfirmation(manager.pendingConfirmationRequest()->id, false);
    // The first request has just been denied, so this one starts a new wait. Each line has 76
    // characters with its line break, and 200 of them make 15,200, far more than the box can show.
    auto longer = confirm(QStringLiteral("echo %1\n").arg(QStringLiteral("x").repeated(70)).repeated(200));
    EXPECT_LE(layOut(), 720);
    EXPECT_TRUE(page->rect().contains(areaIn(*page, *confirmation().allowButton())));
    EXPECT_GT(confirmation().command()->verticalScrollBar()->maximum(), 0);
}

// The panel is as tall as its rail or its page, whichever is taller: a page shorter than that keeps
// its header where every page has it, each card at its content's height, the rest left below.
TEST_F(PanelAgentTaskContentTest, APageTallerThanItsContentLeavesTheRestBelowTheLastCard)
{
    const auto* header = page->findChild<PanelPageHeader*>();
    ASSERT_NE(header, nullptr);
    const auto* stepsCard = page->findChild<QWidget*>(QStringLiteral("stepsCard"));
    const auto* workingRow = page->findChild<QWidget*>(QStringLiteral("workingRow"));
    QList<std::shared_ptr<std::optional<bool>>> answers;
    QList<std::shared_ptr<bool>> steps;
    // The rows build on each other, so their order matters: each function starts from the state
    // the row before left. "finished", for example, needs the pending request and the first step
    // made earlier. The functions run in the loop below, not while the table is built.
    const struct {
        const char* state;
        std::function<void()> reach;
    } table[] = {
        {"working", [] {}},
        {"one step", [&] { manager.appendAgentStep(step(QStringLiteral("ls -la"))); }},
        {"a command waits", [&] { answers << confirm(QStringLiteral("rm -rf ~/old-builds")); }},
        {"a step for the user too",
         [&] { steps << userStep(QStringLiteral("Click Share, then pick the people to share the folder with")); }},
        {"finished",
         [&] {
             manager.answerConfirmation(manager.pendingConfirmationRequest()->id, true);
             manager.setPendingConfirmationRequest(std::nullopt);
             manager.resumeUserStep(QStringLiteral("continue"));
             // Working on a copy of the stored step keeps its id, so the update refers to that
             // step and not to a new one.
             AgentStep done = manager.agentSteps().first();
             done.status = AgentStepStatus::completed;
             manager.updateAgentStep(done);
         }},
        {"many steps",
         [&] {
             for (int n = 1; n <= 30; ++n)
                 manager.appendAgentStep(step(QStringLiteral("step %1").arg(n), AgentStepStatus::completed));
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.state);
        row.reach();
        const int content = layOut();
        // The 200 extra pixels must all end up below the last card. If the layout shared them out,
        // the header or a card would fail its exact geometry check.
        page->resize(page->width(), content + 200);
        QCoreApplication::processEvents();

        EXPECT_EQ(header->geometry(), QRect(0, 0, page->width(), header->sizeHint().height()));
        // The candidates are listed from top to bottom, and hidden ones are left out because they
        // must take up neither height nor a gap.
        QList<const QWidget*> cards;
        for (const QWidget* card : {workingRow, stepsCard, static_cast<const QWidget*>(&confirmation()),
                                    static_cast<const QWidget*>(&yourTurn())})
            if (card->isVisibleTo(page.get()))
                cards << card;
        ASSERT_FALSE(cards.isEmpty());
        // QRect::bottom() is one less than top plus height, so adding 1 gives the first row below
        // the header.
        int top = header->geometry().bottom() + 1;
        for (const QWidget* card : cards) {
            // A card with wrapped text has a height that depends on its width, so its plain size
            // hint could be wrong for the width it was given.
            const int height =
                card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
            EXPECT_EQ(areaIn(*page, *card), QRect(16, top, page->width() - 32, height))
                << card->objectName().toStdString();
            top += height + 16;
        }
        // With a header of 50 and cards of 100 and 80, the cards start at 50 and 166 and top ends
        // at 262. That already includes the last gap of 16, so it must equal the height asked for,
        // although the page is now 462 tall.
        EXPECT_EQ(top, content) << "16 below the last card, and nothing more, is all the page asks for";
        EXPECT_LE(page->stepList()->height(), PanelAgentTaskContent::maxStepListHeight);
    }
    EXPECT_GT(page->stepList()->verticalScrollBar()->maximum(), 0) << "many steps still scroll";
}

// Sends one string full of tags through each place that shows text from the model: the step, the
// command, the reason and the user's step.
TEST_F(PanelAgentTaskContentTest, TextsFromTheModelShowTheirMarkupAsItStands)
{
    const QString markup = QStringLiteral("<b>rm</b> -rf <img src='/etc/passwd'> <a href='x'>here</a>");
    manager.appendAgentStep(step(markup));
    auto answer = confirm(markup, markup);
    auto resumed = userStep(markup);
    QCoreApplication::processEvents();

    // Had the string been set as HTML, toPlainText() would return it without its tags.
    EXPECT_EQ(confirmation().command()->toPlainText(), markup);
    EXPECT_EQ(confirmation().riskReason()->text(), markup);
    EXPECT_EQ(yourTurn().label()->text(), markup);
    EXPECT_EQ(page->findChildren<AgentStepRowView*>().first()->summary()->fullText(), markup);
    // QLabel::text() returns the raw string whatever the format, so the comparisons above cannot
    // tell whether a label renders tags. Its default format detects rich text by itself, so plain
    // text has to be set on every label.
    for (const QLabel* label : page->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}
