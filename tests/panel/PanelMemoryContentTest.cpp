/*
 * Builds the memory page over a file seeded with three facts and checks what it lists, what the
 * pointer reveals and what ends up in the file. The fixture writes the file, opens the store on it
 * and only then builds the page. The tests compare the page's widgets with the store and the
 * stored JSON. Widgets of a rebuilt list are deleted late, so the lookup helper flushes those
 * deletions before it searches.
 */
#include "panel/PanelMemoryContent.h"

#include "FakePanelContext.h"
#include "platform/RecordCodec.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

class PanelMemoryContentTest : public ::testing::Test {
protected:
    // Facts in store order, oldest first: a general one of last week, Firefox's of yesterday and an
    // odd identity's of today.
    PanelMemoryContentTest()
    {
        // Ages are set against the fakes' clock and not the real date, so the day tags stay the
        // same: nine days back is the "Dec 5" expected below, which puts today at Dec 14.
        const QDateTime now = fakes.memoryFolder.clock.now();
        const QList<YorbMemoryItem> seeded{
            {QUuid::createUuid(), QStringLiteral("likes <b>green</b> tea"), std::nullopt, now.addDays(-9)},
            {QUuid::createUuid(), QStringLiteral("reads the news at breakfast"), QStringLiteral("org.mozilla.firefox"),
             now.addDays(-1)},
            {QUuid::createUuid(), QStringLiteral("works on the kolvi repo"), QStringLiteral("com.x."), now},
        };
        fakes.memoryFolder.write(YorbMemory::fileName, QJsonDocument(RecordCodec::encodeList(seeded)));
        // The store is replaced here, so the page has to be built afterwards, from a context that
        // holds the new one.
        fakes.memory = fakes.openMemory();
        page = std::make_unique<PanelMemoryContent>(fakes.context());
    }

    // The page's widgets of that name, top to bottom (a rebuilt list replaces the old one after the
    // event loop's turn).
    template <typename Widget = QWidget> QList<Widget*> all(const char* name)
    {
        // Without this, findChildren would return replaced rows that still wait for their deletion
        // beside the new ones. Only deferred deletions are delivered, no other events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChildren<Widget*>(QString::fromLatin1(name));
    }
    QStringList texts(const char* name)
    {
        QStringList shown;
        for (const QLabel* label : all<QLabel>(name))
            shown << label->text();
        return shown;
    }
    // With no badge on the page, value(0) gives an empty string, so the comparison fails instead
    // of reading past the list's end.
    QString count() { return texts("countBadge").value(0); }
    // Reads the file and not the store, to prove that a change reached the disk. The order is the
    // file's, oldest first, the reverse of the page's.
    QStringList storedTexts()
    {
        QStringList stored;
        for (const QJsonValue& item : fakes.memoryFolder.json(YorbMemory::fileName).array())
            stored << item.toObject().value(QStringLiteral("text")).toString();
        return stored;
    }
    // Sends the event straight to the row, so the result does not depend on where the real pointer
    // is.
    void hover(QWidget* row, QEvent::Type type)
    {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(row, &leave);
        }
    }
    // Asks isHidden because the page itself is not shown in these tests: isVisible would be false
    // for each button, hidden or not.
    QList<bool> forgetShown()
    {
        QList<bool> shown;
        for (const QWidget* button : all("forgetButton"))
            shown << !button->isHidden();
        return shown;
    }
    // Makes every later write of the memory file fail: a folder stands where the file goes.
    void blockWrites()
    {
        // The file has to go first, since no folder can be made where a file stands. The folder
        // inside keeps the new one from being empty, so it cannot be removed as simply as an empty
        // one.
        const QString path = fakes.memoryFolder.filePath(YorbMemory::fileName);
        QFile::remove(path);
        QDir().mkpath(path + QStringLiteral("/in-the-way"));
    }

    // Declared before the page, so the page is destroyed first and does not outlive the store it
    // was given.
    test::FakePanelContext fakes;
    std::unique_ptr<PanelMemoryContent> page;
};

TEST_F(PanelMemoryContentTest, ShowsTheFactsNewestFirstWithTheirApplicationAndDay)
{
    EXPECT_EQ(texts("factText"),
              QStringList({"works on the kolvi repo", "reads the news at breakfast", "likes <b>green</b> tea"}));
    // The last row is the oldest fact, the one with tags in its text, which must appear as typed.
    EXPECT_EQ(all<QLabel>("factText").last()->textFormat(), Qt::PlainText);
    EXPECT_EQ(count(), "3");
    EXPECT_EQ(texts("appBadge"), QStringList({"com.x.", "firefox"})) << "the general fact has no badge";
    EXPECT_EQ(texts("dayTag"), QStringList({"today", "yesterday", "Dec 5"}));
    // An identity makes a fact an Application one even when it is as odd as "com.x."; only the
    // fact without an identity is General.
    QStringList sources;
    for (const QLabel* symbol : all<QLabel>("sourceSymbol"))
        sources << symbol->accessibleName();
    EXPECT_EQ(sources, QStringList({"Application", "Application", "General"}));
    EXPECT_TRUE(all("emptyState").isEmpty());
}

TEST(PanelMemoryContentAppLabel, IsTheLastPieceOfTheIdentityOrTheWholeIdentity)
{
    // The last piece is what follows the final dot. "com.x." has nothing there, so the whole
    // identity is used, while the empty piece in the middle of "a..b" does no harm.
    const std::pair<const char*, const char*> cases[] = {
        {"org.mozilla.firefox", "firefox"},
        {"com.x.", "com.x."},
        {"Firefox", "Firefox"},
        {"a..b", "b"},
    };
    for (const auto& [identity, label] : cases)
        EXPECT_EQ(PanelMemoryContent::appLabel(QString::fromUtf8(identity)), QString::fromUtf8(label)) << identity;
}

TEST_F(PanelMemoryContentTest, TheTrashFollowsThePointerFromRowToRow)
{
    const QList<QWidget*> rows = all("memoryRow");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(forgetShown(), QList<bool>({false, false, false}));

    hover(rows[0], QEvent::Enter);
    EXPECT_EQ(forgetShown(), QList<bool>({true, false, false}));
    // The second row's Enter is sent before the first row's Leave. A page that cleared its hover
    // on just any Leave would hide the second row's trash here.
    hover(rows[1], QEvent::Enter);
    hover(rows[0], QEvent::Leave);
    EXPECT_EQ(forgetShown(), QList<bool>({false, true, false})) << "leaving the first keeps the second";
    EXPECT_EQ(page->hoveredRowID(), page->items().at(1).id);
    hover(rows[1], QEvent::Leave);
    EXPECT_EQ(forgetShown(), QList<bool>({false, false, false}));
    EXPECT_EQ(all("forgetButton").first()->toolTip(), "Forget this");
}

TEST_F(PanelMemoryContentTest, ForgettingAndClearingRewriteTheFile)
{
    // Row 1 is the Firefox fact, the middle one in the file as well as on the page. The two facts
    // left therefore appear in opposite orders in the next two checks.
    hover(all("memoryRow")[1], QEvent::Enter);
    all<QAbstractButton>("forgetButton")[1]->click();
    EXPECT_EQ(storedTexts(), QStringList({"likes <b>green</b> tea", "works on the kolvi repo"}));
    EXPECT_EQ(texts("factText"), QStringList({"works on the kolvi repo", "likes <b>green</b> tea"}));
    EXPECT_EQ(count(), "2");

    all<QAbstractButton>("clearAllButton").first()->click();
    // Clearing leaves a file with an empty list in it; the file itself is not removed.
    EXPECT_EQ(fakes.memoryFolder.bytes(YorbMemory::fileName), QByteArray("[]"));
    EXPECT_TRUE(all("memoryRow").isEmpty());
    EXPECT_TRUE(all("clearAllButton").isEmpty());
    EXPECT_EQ(all("emptyState").size(), 1);
    EXPECT_EQ(count(), "0");
    EXPECT_TRUE(all("errorLine").first()->isHidden());
}

TEST_F(PanelMemoryContentTest, AFailedWriteKeepsTheFactsAndSaysSo)
{
    // Comes after the page is built, so the facts are already loaded and only the writes that
    // follow fail.
    blockWrites();
    page->forget(page->items().first());
    EXPECT_FALSE(all("errorLine").first()->isHidden());
    EXPECT_EQ(count(), "3");
    EXPECT_EQ(fakes.memory->items().size(), 3) << "the store keeps what it could not write away";

    page->clearAll();
    EXPECT_EQ(texts("factText").size(), 3);
    EXPECT_EQ(fakes.memory->items().size(), 3);
    EXPECT_FALSE(all("errorLine").first()->isHidden());
    // A log line here would report a clearing that never reached the disk.
    EXPECT_EQ(fakes.memoryFolder.logged(QStringLiteral("memory − cleared all")), 0);
}

TEST_F(PanelMemoryContentTest, AnEmptyMemoryShowsTheEmptyState)
{
    // A second page is built on the emptied store, which covers a page that starts empty, unlike
    // one emptied by its own button.
    fakes.memory->clear();
    page = std::make_unique<PanelMemoryContent>(fakes.context());
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(all("emptyState").size(), 1);
    EXPECT_TRUE(all("memoryList").isEmpty());
}

} // namespace
