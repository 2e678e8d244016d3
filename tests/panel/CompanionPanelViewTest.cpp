/*
 * Drives a whole panel view against fakes and checks which of its three gates is up, which page is
 * open and what the view asks of its surroundings. The tests change state through the fakes, which
 * emit their signals as the real parts would, then read the gate, the page and the rail back from
 * the view. Resizes and dismissals arrive as counters in the fake context, so a test sets a
 * counter to zero just before the step it measures. Sign-in outranks a waiting improved text, and
 * that text outranks the rail with its page.
 */
#include "panel/CompanionPanelView.h"
#include "FakePanelContext.h"
#include "glass/PanelAppearance.h"
#include "glass/TestPanelGlass.h"
#include "panel/ImprovedTextCard.h"
#include "panel/NavigationRail.h"
#include "panel/PanelPages.h"
#include "panel/PanelRouter.h"
#include "panel/RevealPicture.h"
#include "panel/kit/YorbRailDestinationButton.h"
#include "ui/PlainButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using Page = CompanionPanelView::Page;
using Gate = CompanionPanelView::Gate;

class CompanionPanelViewTest : public ::testing::Test {
protected:
    void signIn()
    {
        // The session event goes in through the fake client, so the real auth manager handles it.
        // The assertion right after relies on the manager having changed state before report
        // returns.
        fakes.client.report(AuthChangeEvent::signedIn,
                            test::FakeBackendAuthClient::sessionFor(QStringLiteral("a@b.c")));
        ASSERT_TRUE(fakes.auth.isSignedIn());
    }
    void signOut()
    {
        fakes.client.report(AuthChangeEvent::signedOut, std::nullopt);
        ASSERT_FALSE(fakes.auth.isSignedIn());
    }
    void click(const QString& railTitle)
    {
        // A title that is not on the rail gives null. The fatal assertion then leaves only this
        // helper, and the calling test goes on to its own checks.
        YorbRailDestinationButton* row = view.rail().row(railTitle);
        ASSERT_NE(row, nullptr) << railTitle.toStdString();
        row->click();
    }
    void waitForConfirmation()
    {
        // The request gets a fresh id on each call and stays pending until a test sets it back to
        // nullopt.
        fakes.agent.setPendingConfirmationRequest(
            AgentConfirmationRequest{QUuid::createUuid(), QStringLiteral("rm -r build"), QStringLiteral("Deletes."),
                                     QStringLiteral("Confirm command")});
    }
    QStringList railTitles() const
    {
        // Titles are gathered in rail order, so comparing the list checks the order of the rows as
        // well as their presence.
        QStringList titles;
        for (const YorbRailDestinationButton* row : view.rail().rows())
            titles.append(row->title());
        return titles;
    }

    // The order of these three members matters: glass takes the clock inside fakes, and the view
    // takes both. Destruction runs backwards, so the view goes first, while everything it was
    // given is still alive.
    test::FakePanelContext fakes;
    test::TestPanelGlass glass{fakes.clock};
    CompanionPanelView view{fakes.context(), glass.glass()};
};

TEST_F(CompanionPanelViewTest, TheSignInFormComesFirstThenTheImprovedTextThenTheRailAndItsPage)
{
    // In Qt a child counts as visible only when its ancestors are shown too, so without this call
    // the isVisible checks below would fail whatever the gate.
    view.show();
    EXPECT_EQ(view.gate(), Gate::signIn);
    ASSERT_NE(view.authView(), nullptr);
    EXPECT_EQ(view.router().page(), nullptr);

    fakes.companion.setImprovedText(QStringLiteral("Better words."));
    EXPECT_EQ(view.gate(), Gate::signIn) << "nobody signed in: the form wins over the text";
    EXPECT_EQ(view.improvedTextCard(), nullptr);

    signIn();
    EXPECT_EQ(view.gate(), Gate::improvedText) << "the text still set shows after sign-in";
    EXPECT_EQ(view.authView(), nullptr);
    ASSERT_NE(view.improvedTextCard(), nullptr);
    EXPECT_TRUE(view.improvedTextCard()->isVisible());
    EXPECT_FALSE(view.rail().isVisible());

    fakes.companion.setImprovedText(std::nullopt);
    EXPECT_EQ(view.gate(), Gate::pages);
    // The card exists only while its gate is up. Code that holds a pointer to it must not use it
    // after the text is cleared.
    EXPECT_EQ(view.improvedTextCard(), nullptr);
    EXPECT_TRUE(view.rail().isVisible());
    ASSERT_NE(view.router().page(), nullptr);
    EXPECT_EQ(view.page(), Page::home);

    // An empty text is still a text waiting to be pasted.
    fakes.companion.setImprovedText(QString());
    EXPECT_EQ(view.gate(), Gate::improvedText);
    // The empty text is still set at this point, so signing out shows again that the form takes
    // precedence over the text.
    signOut();
    EXPECT_EQ(view.gate(), Gate::signIn);
    ASSERT_NE(view.authView(), nullptr);
    EXPECT_TRUE(view.authView()->isVisible());
}

TEST_F(CompanionPanelViewTest, TheOpenPageSurvivesTheGates)
{
    signIn();
    view.show();
    click(QStringLiteral("Memory"));
    fakes.companion.setImprovedText(QStringLiteral("x"));
    // Two things are checked apart here: the router has no page widget behind a gate, while the
    // view still remembers which page was open. The widget comes back from that remembered value.
    EXPECT_EQ(view.router().page(), nullptr);
    fakes.companion.setImprovedText(std::nullopt);
    EXPECT_EQ(view.page(), Page::memory);
    signOut();
    signIn();
    EXPECT_EQ(view.page(), Page::memory);
    ASSERT_NE(view.router().page(), nullptr);
    EXPECT_TRUE(view.rail().row(QStringLiteral("Memory"))->isSelected());
}

TEST_F(CompanionPanelViewTest, EveryRailRowOpensItsPageAndIsHighlightedOnIt)
{
    // Without this the rail has no Meetings row and the click on it below would fail.
    fakes.companion.setMeetingsAvailable(true);
    signIn();
    view.show();
    // Home comes last because the view starts there; in this order each click is a real change of
    // page. The capabilities row is absent since a click on it does not open a page by itself,
    // which the next test covers.
    const std::pair<const char*, Page> rows[] = {
        {"Agents", Page::agents},     {"Memory", Page::memory},
        {"Meetings", Page::meetings}, {"Connect apps", Page::connections},
        {"Settings", Page::settings}, {"Home", Page::home},
    };
    for (const auto& [title, page] : rows) {
        SCOPED_TRACE(title);
        click(QString::fromUtf8(title));
        EXPECT_EQ(view.page(), page);
        ASSERT_NE(view.router().page(), nullptr);
        EXPECT_TRUE(view.router().page()->isVisible());
        // Going over the whole rail proves that the row of the open page is highlighted and that
        // no other row is.
        for (const YorbRailDestinationButton* row : view.rail().rows())
            EXPECT_EQ(row->isSelected(), row->title() == QString::fromUtf8(title)) << row->title().toStdString();
    }

    // A page without a row keeps the row of the page it is reached from selected.
    for (const auto& [page, title] : {std::pair{Page::skills, "Settings"}, std::pair{Page::agentTask, "Agents"}}) {
        SCOPED_TRACE(title);
        // Returning to Home first clears the highlight left by the round before, so each round
        // shows the selection moving to the expected row.
        click(QStringLiteral("Home"));
        view.setPanelPage(page);
        for (const YorbRailDestinationButton* row : view.rail().rows())
            EXPECT_EQ(row->isSelected(), row->title() == QString::fromUtf8(title)) << row->title().toStdString();
    }
}

TEST_F(CompanionPanelViewTest, TheCapabilitiesRowStartsTheIntroductionWhichOpensThePage)
{
    signIn();
    view.show();
    click(QStringLiteral("Agents"));
    click(QStringLiteral("What can Kolvi do?"));
    // The fake companion only counts the request and never opens the page, so the page must still
    // be Agents. The test then plays the introduction's part with setPanelPage.
    EXPECT_EQ(fakes.companion.capabilitiesIntros, 1);
    EXPECT_EQ(view.page(), Page::agents) << "the row itself leaves the page";

    fakes.resizes = 0;
    view.setPanelPage(Page::capabilities);
    EXPECT_EQ(view.page(), Page::capabilities);
    EXPECT_EQ(fakes.resizes, 1);
    EXPECT_TRUE(view.rail().row(QStringLiteral("What can Kolvi do?"))->isSelected());
}

TEST_F(CompanionPanelViewTest, TheCapabilitiesPageIsSetBehindAGateWithoutAResize)
{
    signIn();
    view.show();
    fakes.companion.setImprovedText(QStringLiteral("x"));
    // Setting the text has already changed the gate, and any resize from that must not be counted
    // against the page change below.
    fakes.resizes = 0;
    view.setPanelPage(Page::capabilities);
    EXPECT_EQ(view.page(), Page::capabilities);
    EXPECT_EQ(fakes.resizes, 0);
    EXPECT_EQ(view.router().page(), nullptr);

    // The page chosen behind the card was only remembered; its widget is there once the gate
    // opens.
    fakes.companion.setImprovedText(std::nullopt);
    EXPECT_EQ(view.page(), Page::capabilities);
    ASSERT_NE(view.router().page(), nullptr);
}

TEST_F(CompanionPanelViewTest, ThePageOnShowChosenAgainAsksForNoResize)
{
    signIn();
    view.show();
    click(QStringLiteral("Settings"));
    // A QPointer turns null when its widget is destroyed. A rebuilt page therefore cannot pass the
    // comparison below, not even one allocated at the same address.
    QPointer<QWidget> page = view.router().page();
    fakes.resizes = 0;
    click(QStringLiteral("Settings"));
    EXPECT_EQ(fakes.resizes, 0);
    EXPECT_EQ(view.router().page(), page.data()) << "the page is not built anew";
    // A real change of page asks for exactly one resize, which shows that the zero above was not
    // due to a counter that never moves.
    click(QStringLiteral("Memory"));
    EXPECT_EQ(fakes.resizes, 1);
}

TEST_F(CompanionPanelViewTest, AnAgentTaskIsFollowedOnlyWhileTheRailIsShown)
{
    signIn();
    view.show();
    // The task starts while Home is open, so the view moves to the task page, and the task's end
    // brings it back to Home.
    fakes.agent.setRunningAgentTask(true);
    EXPECT_EQ(view.page(), Page::agentTask);
    EXPECT_EQ(railTitles().size(), view.rail().rows().size());
    for (const YorbRailDestinationButton* row : view.rail().rows())
        EXPECT_EQ(row->isSelected(), row->title() == QStringLiteral("Agents")) << row->title().toStdString();
    fakes.agent.setRunningAgentTask(false);
    EXPECT_EQ(view.page(), Page::home);

    click(QStringLiteral("Settings"));
    fakes.agent.setRunningAgentTask(true);
    // Leaving the task page by hand ends the following: when the task finishes, the view is no
    // longer on that page and must stay on Settings.
    click(QStringLiteral("Settings"));
    fakes.agent.setRunningAgentTask(false);
    EXPECT_EQ(view.page(), Page::settings) << "a task ending elsewhere leaves the page";

    // Behind a gate neither the start nor the end moves the page, and the rail's return finds it as it was.
    fakes.companion.setImprovedText(QStringLiteral("x"));
    fakes.agent.setRunningAgentTask(true);
    EXPECT_EQ(view.page(), Page::settings);
    fakes.companion.setImprovedText(std::nullopt);
    EXPECT_EQ(view.page(), Page::settings);
}

TEST_F(CompanionPanelViewTest, AConfirmationWaitingBehindAGateIsShownWhenTheRailReturns)
{
    signIn();
    view.show();
    click(QStringLiteral("Memory"));
    signOut();
    // Task and question both arrive while nobody is signed in, so the view cannot react at once.
    // It has to look for a waiting question when the rail comes back.
    fakes.agent.setRunningAgentTask(true);
    waitForConfirmation();
    signIn();
    EXPECT_EQ(view.page(), Page::agentTask);

    click(QStringLiteral("Memory"));
    fakes.companion.setImprovedText(QStringLiteral("x"));
    fakes.companion.setImprovedText(std::nullopt);
    EXPECT_EQ(view.page(), Page::agentTask) << "the card's close returns to the question too";

    // The test withdraws the question but does not report the task as ended. Memory staying open
    // shows that the pending question is what pulls the view to the task page when a gate opens.
    fakes.agent.setPendingConfirmationRequest(std::nullopt);
    click(QStringLiteral("Memory"));
    fakes.companion.setImprovedText(QStringLiteral("x"));
    fakes.companion.setImprovedText(std::nullopt);
    EXPECT_EQ(view.page(), Page::memory) << "without a question the page stays";
}

TEST_F(CompanionPanelViewTest, TheRailFollowsMeetingsAndOffersMeetingsOnlyWhereTheyCanBeTranscribed)
{
    signIn();
    const QStringList withoutMeetings{"Home", "What can Kolvi do?", "Agents", "Memory", "Connect apps", "Settings"};
    EXPECT_EQ(railTitles(), withoutMeetings);

    fakes.companion.setMeetingsAvailable(true);
    QStringList withMeetings = withoutMeetings;
    // Index 4 lies between Memory at 3 and Connect apps, which moves to 5. The same index is
    // reused below, where the transcribing title replaces Meetings in place.
    withMeetings.insert(4, QStringLiteral("Meetings"));
    EXPECT_EQ(railTitles(), withMeetings);

    fakes.companion.setTranscribing(true);
    withMeetings[4] = QStringLiteral("Transcribing…");
    EXPECT_EQ(railTitles(), withMeetings);
    click(QStringLiteral("Transcribing…"));
    EXPECT_EQ(view.page(), Page::meetings);
    EXPECT_TRUE(view.rail().row(QStringLiteral("Transcribing…"))->isSelected()) << "a rebuilt row keeps its highlight";

    for (const YorbRailDestinationButton* row : view.rail().rows())
        EXPECT_EQ(row->accessibleName(), row->title());
}

TEST(NavigationRailTitles, OnlyTheCalendarMakesTheAppsConnected)
{
    // Only the provider "google" changes the title. "github" alone leaves it at "Connect apps",
    // and adding it to "google" makes no difference.
    const std::pair<QSet<QString>, const char*> cases[] = {
        {{}, "Connect apps"},
        {{QStringLiteral("github")}, "Connect apps"},
        {{QStringLiteral("google")}, "Connected apps"},
        {{QStringLiteral("github"), QStringLiteral("google")}, "Connected apps"},
    };
    for (const auto& [providers, title] : cases)
        EXPECT_EQ(PanelPages::connectionsTitle(providers), QString::fromUtf8(title));
}

TEST_F(CompanionPanelViewTest, ClosingTheCardForgetsTheTextDismissesThePanelAndLeavesTheClipboard)
{
    signIn();
    view.show();
    // The clipboard is filled before the card opens, so the check at the end would notice if
    // closing the card cleared or replaced its content.
    QGuiApplication::clipboard()->setText(QStringLiteral("Better words."));
    fakes.companion.lastImprovedText = QStringLiteral("Better words.");
    fakes.companion.setImprovedText(QStringLiteral("Better words."));
    ImprovedTextCard* card = view.improvedTextCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->body()->text(), QStringLiteral("Better words."));
    // Plain text keeps markup-like characters in the improved text from being rendered as rich
    // text by the label.
    EXPECT_EQ(card->body()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(card->body()->textInteractionFlags() & Qt::TextSelectableByMouse);
    bool pasteHint = false;
    for (const QLabel* label : card->findChildren<QLabel*>())
        pasteHint |= label->text() == QStringLiteral("Ctrl+V to paste");
    EXPECT_TRUE(pasteHint);
    EXPECT_EQ(card->closeButton()->accessibleName(), QStringLiteral("Close"));

    fakes.dismissals = 0;
    // The click has to reach both the companion, whose fake drops the current and the last text,
    // and the dismissPanel callback, which is counted once. The user stays signed in, so the pages
    // return.
    card->closeButton()->click();
    EXPECT_EQ(fakes.companion.improvedText, std::nullopt);
    EXPECT_EQ(fakes.companion.lastImprovedText, std::nullopt);
    EXPECT_EQ(fakes.dismissals, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Better words."));
    EXPECT_EQ(view.gate(), Gate::pages);
}

TEST(CompanionPanelViewKeys, EscapeClosesThePanelOnTheSignInFormAndOnEveryPage)
{
    test::FakePanelContext fakes;
    test::TestPanelGlass glass{fakes.clock};
    // The view inside its window, as in the program: a key with no field to take it goes to the window.
    QWidget window;
    // The window is the parent and deletes the view. It is declared after fakes and glass, so the
    // view is gone before either of them.
    auto* view = new CompanionPanelView(fakes.context(), glass.glass(), &window);
    window.resize(CompanionPanelView::panelWidth, 600);
    window.show();
    window.activateWindow();
    // Qt reports a focus widget only for an active window, so the key presses below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    fakes.dismissals = 0;
    const auto pressEscape = [&] {
        // The key goes where a real one would: to the focused widget if there is one, otherwise to
        // the window itself.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
    };

    auto* field = view->authView()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    pressEscape();
    EXPECT_EQ(fakes.dismissals, 1) << "from the sign-in form's field";

    fakes.client.report(AuthChangeEvent::signedIn, test::FakeBackendAuthClient::sessionFor(QStringLiteral("a@b.c")));
    ASSERT_EQ(view->gate(), Gate::pages);
    for (YorbRailDestinationButton* row : view->rail().rows()) {
        SCOPED_TRACE(row->title().toStdString());
        row->click();
        // A page may put the focus in one of its fields. Clearing it makes the key go to the
        // window, so the loop tests the panel's own handling on each page.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        // Comparing with the count just before the key press ties the one new dismissal to Escape
        // and not to the row's click.
        const int before = fakes.dismissals;
        pressEscape();
        EXPECT_EQ(fakes.dismissals, before + 1);
    }
}

TEST_F(CompanionPanelViewTest, TheRevealAndConcealPicturesAreLetGoWhenTheirAnimationEnds)
{
    view.resize(400, 300);
    view.show();
    auto* picture = view.findChild<RevealPicture*>();
    ASSERT_NE(picture, nullptr);
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in ? "in" : "out");
        in ? fakes.appearance.announceAnimateIn() : fakes.appearance.announceAnimateOut();
        // The picture must exist as soon as the announcement returns, before the event loop runs
        // again.
        EXPECT_TRUE(picture->hasPicture());
        // The picture hides when the animation ends; the wait runs the event loop and gives up
        // after ten seconds. By then the picture must have been released, not merely hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !picture->isVisible(); }, 10'000));
        EXPECT_FALSE(picture->hasPicture());
    }
}

TEST(CompanionPanelViewAnchor, TheRevealGrowsFromTheCaretKeptOnTheTopEdge)
{
    // The expected values fit x = 0.5 + offset / 664, held between 0 and 1. An offset of 166 gives
    // 0.5 + 0.25 = 0.75, -332 gives exactly 0, and 900 would give about 1.86 and is held at 1.
    const std::pair<qreal, qreal> cases[] = {{0, 0.5}, {166, 0.75}, {-332, 0}, {-500, 0}, {332, 1}, {900, 1}};
    for (const auto& [offset, x] : cases) {
        EXPECT_DOUBLE_EQ(CompanionPanelView::revealAnchor(offset).x(), x) << offset;
        EXPECT_DOUBLE_EQ(CompanionPanelView::revealAnchor(offset).y(), 0) << offset;
    }
}

TEST_F(CompanionPanelViewTest, ThePointerIsGivenRelativeToTheMascotOnceItsFrameIsKnown)
{
    // The pointer arrives before the frame on purpose: it is kept, and the answer appears once the
    // frame is set, without a second pointer update.
    view.updatePointerLocation(QPointF(120, 80));
    EXPECT_EQ(view.pointerLocationInMascot(), std::nullopt) << "no frame reported yet";
    view.updateMascotFrame(QRectF(100, 50, 60, 60));
    // The frame's top left corner is subtracted: 120 - 100 = 20 and 80 - 50 = 30.
    EXPECT_EQ(view.pointerLocationInMascot(), QPointF(20, 30));
    view.updatePointerLocation(std::nullopt);
    EXPECT_EQ(view.pointerLocationInMascot(), std::nullopt);
}

} // namespace
