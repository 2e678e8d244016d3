/*
 * Drives the agent task page through its manager and reads the result from the page's labels and
 * buttons. The fixture builds the page on the same fakes that hold the manager, so a step or a
 * question put into the manager shows up on the page. Clicks travel the other way and are seen in
 * the answer a waiting coroutine stores, or in the manager's list of steps.
 */
#include "panel/PanelAgentTaskContent.h"

#include "FakePanelContext.h"
#include "agent/YorbAgentManager.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// Suspends until the question is answered, then writes the answer through the shared pointer. The
// command and the pointer are taken by value because the coroutine outlives the call that started
// it; the manager is only referenced and has to outlive the wait.
QCoro::Task<> waitForConfirmation(YorbAgentManager& manager, QString command, std::shared_ptr<std::optional<bool>> answer)
{
    *answer = co_await manager.awaitCommandConfirmation(command, QStringLiteral("This command will permanently delete files."));
}

// The texts of the labels the page shows (new rows appear on the next turn of the event loop).
QStringList labelTexts(const QWidget& page)
{
    QCoreApplication::processEvents();
    QStringList texts;
    // Visibility is asked relative to the page, so a label inside a hidden section is left out
    // too.
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->isVisibleTo(&page))
            texts << label->text();
    return texts;
}

class PanelAgentTaskContentTest : public ::testing::Test {
protected:
    PanelAgentTaskContentTest() { page.show(); }

    // Starts the question and returns without waiting; the coroutine runs on although its task is
    // dropped. The optional stays empty until there is an answer, which keeps "not answered yet"
    // apart from false, a denial.
    std::shared_ptr<std::optional<bool>> confirm(const QString& command)
    {
        auto answer = std::make_shared<std::optional<bool>>();
        waitForConfirmation(manager, command, answer);
        return answer;
    }

    QPushButton* button(const char* name) { return page.findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The order of these members matters: the manager and the page are initialised from the fakes,
    // and the page, declared last, is destroyed first.
    test::FakePanelContext fakes;
    YorbAgentManager& manager = fakes.agent;
    PanelAgentTaskContent page{fakes.context()};
};

} // namespace

TEST_F(PanelAgentTaskContentTest, ShowsTheStepsAsTheyCome)
{
    EXPECT_TRUE(labelTexts(page).contains(QStringLiteral("Working on it…")));
    EXPECT_FALSE(button("allowButton")->isVisibleTo(&page));
    manager.appendAgentStep({QUuid::createUuid(), QStringLiteral("bash"), QStringLiteral("Running echo hi"),
                             AgentStepStatus::running, std::nullopt});
    EXPECT_TRUE(labelTexts(page).contains(QStringLiteral("Running echo hi")));
    EXPECT_FALSE(labelTexts(page).contains(QStringLiteral("Working on it…")));
}

TEST_F(PanelAgentTaskContentTest, AWaitingCommandIsShownWholeAndAnsweredOnceByAllowOrDeny)
{
    // Two lines, so that showing only the first would fail the check for ~/y below.
    const QString command = QStringLiteral("rm -rf ~/x\nrm -rf ~/y");
    auto allowed = confirm(command);
    // The coroutine runs straight to its wait, so the request is pending without a turn of the
    // event loop. The assertion also guards the dereference that follows.
    ASSERT_TRUE(manager.pendingConfirmationRequest());
    const QString shown = manager.pendingConfirmationRequest()->displayedCommand();
    ASSERT_TRUE(button("allowButton")->isVisibleTo(&page));
    EXPECT_TRUE(labelTexts(page).contains(shown)) << labelTexts(page).join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("rm -rf ~/y"))) << "nothing of the command is left out";
    EXPECT_TRUE(labelTexts(page).contains(QStringLiteral("This command will permanently delete files.")));

    button("allowButton")->click();
    button("denyButton")->click(); // a second answer changes nothing
    // Gives the suspended coroutine its chance to resume and store the answer before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(*allowed, std::optional(true));

    auto denied = confirm(QStringLiteral("rm -rf ~/z"));
    button("denyButton")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(*denied, std::optional(false));
}

TEST_F(PanelAgentTaskContentTest, StepsFromTheModelAreShownAsTheyStandAndTheStopButtonSaysWhatItDoes)
{
    // A QLabel guesses its format by default and would take this as rich text, hiding the tags and
    // looking for the image. That is why each label on the page must be set to plain text.
    const QString summary = QStringLiteral("Running <b>echo</b> <img src='/etc/passwd'>");
    manager.appendAgentStep(
        {QUuid::createUuid(), QStringLiteral("bash"), summary, AgentStepStatus::running, std::nullopt});
    EXPECT_TRUE(labelTexts(page).contains(summary));
    for (const QLabel* label : page.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();

    // Looked up here and not through button(), which finds only a QPushButton.
    auto* stop = page.findChild<QAbstractButton*>(QStringLiteral("stopButton"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->accessibleName(), QStringLiteral("Stop task"));
    EXPECT_EQ(stop->cursor().shape(), Qt::PointingHandCursor);
    stop->click();
    EXPECT_TRUE(manager.agentSteps().isEmpty());
}
