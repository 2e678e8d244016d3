/*
 * Checks the panel's agents page on a fake context, whose task store runs on a test folder and a
 * clock the tests move. record() puts tasks into the store, open() builds the page from them, and
 * the helpers find cards, buttons and texts on it. The page takes its tasks when it is built, so
 * one recorded later needs another open(), while a deletion or clearing made on the page shows at
 * once. The helpers that read the page need open() first, as the pointer is null until then.
 */
#include "panel/pages/agents/PanelAgentsContent.h"

#include "agent/AgentAccentColor.h"
#include "agent/AgentTaskStore.h"
#include "glass/PanelColors.h"
#include "panel/FakePanelContext.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/HoverTracker.h"
#include "panel/kit/LineClampedLabel.h"
#include "panel/pages/agents/AgentAccentTile.h"
#include "panel/pages/agents/AgentTaskCard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

class PanelAgentsContentTest : public ::testing::Test {
protected:
    // Writes straight to the store, past any open page. Tasks recorded without moving the clock in
    // between share one time, which is how the tests make ties.
    SavedAgentTask record(const QString& title, const QString& summary = QStringLiteral("Done."))
    {
        return store().recordTask(title, summary, {});
    }

    // The page as the router builds it: anew, from the store as it stands.
    PanelAgentsContent& open()
    {
        // The new page is built before the assignment destroys the old one. Cards, buttons and
        // references taken from the earlier page are dangling afterwards and have to be looked up
        // again.
        page = std::make_unique<PanelAgentsContent>(fakes.context());
        page->show();
        // Lets the pending show and layout events run, so that the positions clickAt() works out
        // are those of the finished layout.
        QCoreApplication::processEvents();
        return *page;
    }

    // Lists the cards in the page's order and leaves out hidden ones, so the result is what a user
    // would read from top to bottom.
    QStringList cardTitles() const
    {
        QStringList titles;
        for (const AgentTaskCard* card : page->cards())
            if (card->isVisibleTo(page.get()))
                titles << card->task().title;
        return titles;
    }

    // Unlike cardTitles(), this finds hidden cards too. It gives null when no task has the title,
    // and the first card when several do.
    AgentTaskCard* card(const QString& title) const
    {
        for (AgentTaskCard* card : page->cards())
            if (card->task().title == title)
                return card;
        return nullptr;
    }

    // A click of the pointer at view's point, found as the window finds the view under it.
    void clickAt(const QWidget& view, std::optional<QPoint> point = std::nullopt) const
    {
        // Sends the click to the window, so Qt delivers it to the topmost widget at that spot: a
        // button lying on a card gets it before the card does. The page must have been shown,
        // because windowHandle() is null before the native window exists.
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {},
                          view.mapTo(page.get(), point.value_or(view.rect().center())));
        QCoreApplication::processEvents();
    }

    QAbstractButton* buttonNamed(const QString& name) const
    {
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (button->accessibleName() == name)
                return button;
        return nullptr;
    }

    // Needs the whole text to match and the label to be visible within the page.
    bool showsText(const QString& text) const
    {
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(page.get()))
                return true;
        return false;
    }

    // Gives false for a hidden widget and for a name that does not exist alike. A check for false
    // therefore means something only because the same name is seen as true elsewhere, as divider
    // and clearAllFooter are in the first test.
    bool shown(const char* name) const
    {
        const auto* view = page->findChild<QWidget*>(QString::fromLatin1(name));
        return view && view->isVisibleTo(page.get());
    }

    // Makes every later write of the store fail: its folder becomes a file.
    void breakTheStoreFolder()
    {
        const QString folder = fakes.taskFolder.path;
        ASSERT_TRUE(QDir(folder).removeRecursively());
        // The file stays on disk when blocker goes out of scope and closes it, so the path remains
        // taken and the folder cannot be made again.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    AgentTaskStore& store() { return fakes.agentTasks; }
    test::FakeClock& clock() { return fakes.taskFolder.clock; }

    // Declared before page, so that the page is destroyed first, while its context and store still
    // exist.
    test::FakePanelContext fakes;
    std::unique_ptr<PanelAgentsContent> page;
};

} // namespace

TEST_F(PanelAgentsContentTest, TheLatestUpdatedTaskComesFirstAndTiesKeepTheStoreOrder)
{
    const SavedAgentTask first = record(QStringLiteral("first"));
    record(QStringLiteral("second"));
    record(QStringLiteral("third"));
    clock().advance(1min);
    record(QStringLiteral("fourth"));
    clock().advance(1min);
    // A follow-up moves the oldest task ahead of every task changed before it.
    store().appendTurn(first.id, {QStringLiteral("and then?"), QStringLiteral("Done too."), std::nullopt},
                       QStringLiteral("Done too."));

    open();
    // "first" was changed last, at minute two, and "fourth" at minute one. "second" and "third"
    // tie at minute zero and stay in the order they were recorded.
    EXPECT_EQ(cardTitles(), QStringList({"first", "fourth", "second", "third"}));
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("4"));
    EXPECT_TRUE(shown("divider"));
    EXPECT_TRUE(shown("clearAllFooter"));

    // A task recorded while the page is open shows the next time it is built.
    clock().advance(1min);
    record(QStringLiteral("fifth"));
    // The open page still shows four cards although the store now holds five.
    EXPECT_EQ(cardTitles().size(), 4);
    open();
    EXPECT_EQ(cardTitles().first(), QStringLiteral("fifth"));
}

TEST_F(PanelAgentsContentTest, AClickReopensTheTaskWhileItsTrashDeletesItWithoutOpening)
{
    const SavedAgentTask kept = record(QStringLiteral("kept"));
    const SavedAgentTask gone = record(QStringLiteral("gone"));
    open();
    AgentTaskCard* goneCard = card(QStringLiteral("gone"));
    AgentTaskCard* keptCard = card(QStringLiteral("kept"));
    ASSERT_TRUE(goneCard && keptCard);
    EXPECT_EQ(goneCard->cursor().shape(), Qt::PointingHandCursor);

    // Only the card under the pointer shows its delete button.
    EXPECT_FALSE(goneCard->deleteButton()->isVisibleTo(page.get()));
    // Tells the hover tracker directly, keyed by the task's id as text, so the result does not
    // hang on where the real pointer is.
    page->hover().enter(gone.id.toString());
    EXPECT_TRUE(goneCard->deleteButton()->isVisibleTo(page.get()));
    EXPECT_FALSE(keptCard->deleteButton()->isVisibleTo(page.get()));
    EXPECT_TRUE(goneCard->isHovered());

    // The delete button lies on the card, which is a button itself. A click that reached both
    // would reopen the very task being deleted, so the spy must count nothing.
    QSignalSpy opened(goneCard, &QAbstractButton::clicked);
    clickAt(*goneCard->deleteButton());
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(fakes.companion.reopenedTasks.isEmpty());
    EXPECT_EQ(cardTitles(), QStringList({"kept"}));
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("1"));
    ASSERT_EQ(store().tasks().size(), 1);
    EXPECT_EQ(fakes.taskFolder.logged(QStringLiteral("agent task − removed 1")), 1);

    clickAt(*keptCard, QPoint(keptCard->width() / 2, keptCard->height() - 10));
    ASSERT_EQ(fakes.companion.reopenedTasks.size(), 1);
    EXPECT_EQ(fakes.companion.reopenedTasks.first(), kept);
    EXPECT_EQ(store().tasks().size(), 1) << "opening changes nothing";
}

TEST_F(PanelAgentsContentTest, ClearingAllLeavesTheEmptyState)
{
    record(QStringLiteral("one"));
    record(QStringLiteral("two"));
    open();
    QAbstractButton* clear = buttonNamed(QStringLiteral("Clear all agents"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->cursor().shape(), Qt::PointingHandCursor);
    // click() goes to the button directly, so unlike clickAt() it says nothing about whether the
    // button can be reached with the pointer.
    clear->click();
    QCoreApplication::processEvents();

    EXPECT_TRUE(store().tasks().isEmpty());
    EXPECT_EQ(fakes.taskFolder.logged(QStringLiteral("agent task − cleared all")), 1);
    EXPECT_TRUE(cardTitles().isEmpty());
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_FALSE(shown("divider"));
    EXPECT_FALSE(shown("clearAllFooter"));
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("0"));

    // An empty store opens on the empty state.
    open();
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("0"));
    EXPECT_TRUE(showsText(QStringLiteral("No agent tasks yet.")));
}

TEST_F(PanelAgentsContentTest, AChangeTheStoreCannotWriteStaysOnShowWithAnErrorLine)
{
    record(QStringLiteral("one"));
    record(QStringLiteral("two"));
    open();
    // Comes after open(), so that both tasks are stored and on show before writing starts to fail.
    breakTheStoreFolder();

    // The delete button appears only on the hovered card, and a click by position cannot hit a
    // hidden button; without this line the click would land on the card.
    page->hover().enter(card(QStringLiteral("one"))->task().id.toString());
    clickAt(*card(QStringLiteral("one"))->deleteButton());
    EXPECT_EQ(cardTitles().size(), 2);
    EXPECT_TRUE(page->errorLine()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->errorLine()->text().isEmpty());

    page->clearAll();
    EXPECT_EQ(cardTitles().size(), 2);
    // The store's own list must stay at two as well: dropping tasks from memory while the write
    // fails would make them vanish now and return later.
    EXPECT_EQ(store().tasks().size(), 2);
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("2"));
}

TEST_F(PanelAgentsContentTest, ACardShowsTwoLinesOfEachTextAsItStandsInItsTasksOwnAccent)
{
    // Comes to 216 characters, more than two lines of a card can hold. The tags in front show
    // whether the title is treated as markup.
    const QString longTitle =
        QStringLiteral("<b>Sort</b> ") + QStringLiteral("every downloaded invoice by month ").repeated(6);
    const SavedAgentTask task = record(longTitle, QStringLiteral("Short."));
    const SavedAgentTask other = record(QStringLiteral("Short"), QStringLiteral("Short."));
    open();
    AgentTaskCard* cut = card(longTitle);
    ASSERT_NE(cut, nullptr);
    // The label's text carries its own line breaks, so splitting it gives the lines as drawn; text
    // left to word wrap would come back as one line.
    const QStringList lines = cut->title()->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("<b>Sort</b>"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…"))) << lines.last().toStdString();
    EXPECT_EQ(cut->title()->textFormat(), Qt::PlainText);
    // Title in full ink, summary in secondary ink, whatever colour a button's text would take.
    for (const auto& [label, ink] : {std::pair{cut->title(), 1.0}, std::pair{cut->summary(), 0.75}})
        EXPECT_EQ(label->palette().color(label->foregroundRole()), PanelColors::adaptiveTextColor(ink));
    // Only the drawn title is cut; the accessible name keeps all of it.
    EXPECT_EQ(cut->accessibleName(), longTitle);
    EXPECT_GE(card(QStringLiteral("Short"))->height(), AgentTaskCard::minimumHeight);

    // One task keeps one accent, page after page.
    EXPECT_EQ(cut->accent(), agentAccentColor(task.id));
    EXPECT_EQ(cut->tile()->accent(), cut->accent());
    open();
    // The card is looked up again because cut belonged to the page that open() has just replaced.
    // The accent follows from the task's id alone, so the rebuilt card must arrive at the same
    // one.
    EXPECT_EQ(card(longTitle)->accent(), agentAccentColor(task.id));
    EXPECT_EQ(card(QStringLiteral("Short"))->accent(), agentAccentColor(other.id));
}
