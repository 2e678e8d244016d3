#include "panel/pages/memory/PanelMemoryContent.h"

#include "panel/FakePanelContext.h"
#include "panel/kit/CapsuleLabel.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageErrorLine.h"
#include "platform/RecordCodec.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

class PanelMemoryContentTest : public ::testing::Test {
protected:
    // Facts in store order, oldest first: a general one of last week, Firefox's of yesterday and an
    // odd identity's of today.
    PanelMemoryContentTest()
    {
        const QDateTime now = fakes.memoryFolder.clock.now();
        const QList<YorbMemoryItem> seeded{
            {QUuid::createUuid(), QStringLiteral("likes <b>green</b> tea"), std::nullopt, now.addDays(-9)},
            {QUuid::createUuid(), QStringLiteral("reads the news at breakfast"), QStringLiteral("org.mozilla.firefox"),
             now.addDays(-1)},
            {QUuid::createUuid(), QStringLiteral("works on the kolvi repo"), QStringLiteral("com.x."), now},
        };
        fakes.memoryFolder.write(YorbMemory::fileName, QJsonDocument(RecordCodec::encodeList(seeded)));
        fakes.memory = fakes.openMemory();
        page = std::make_unique<PanelMemoryContent>(fakes.context());
    }

    // The page's widgets of that name, top to bottom (a replaced view goes after the event loop's turn).
    template <typename Widget = QWidget> QList<Widget*> all(const char* name = nullptr)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return name ? page->findChildren<Widget*>(QString::fromLatin1(name)) : page->findChildren<Widget*>();
    }
    QStringList texts(const char* name)
    {
        QStringList shown;
        for (const QLabel* label : all<QLabel>(name))
            shown << label->text();
        return shown;
    }
    QString count() { return all<CountBadge>().value(0)->text(); }
    PageErrorLine* errorLine() { return all<PageErrorLine>().value(0); }
    QAbstractButton* clearAllButton()
    {
        for (QAbstractButton* button : all<QAbstractButton>()) {
            if (button->accessibleName() == QStringLiteral("Clear all memory"))
                return button;
        }
        return nullptr;
    }
    QStringList storedTexts()
    {
        QStringList stored;
        for (const QJsonValue& item : fakes.memoryFolder.json(YorbMemory::fileName).array())
            stored << item.toObject().value(QStringLiteral("text")).toString();
        return stored;
    }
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
        const QString path = fakes.memoryFolder.filePath(YorbMemory::fileName);
        QFile::remove(path);
        QDir().mkpath(path + QStringLiteral("/in-the-way"));
    }

    test::FakePanelContext fakes;
    std::unique_ptr<PanelMemoryContent> page;
};

TEST_F(PanelMemoryContentTest, ShowsTheFactsNewestFirstWithTheirApplicationAndDay)
{
    EXPECT_EQ(texts("factText"),
              QStringList({"works on the kolvi repo", "reads the news at breakfast", "likes <b>green</b> tea"}));
    EXPECT_EQ(all<QLabel>("factText").last()->textFormat(), Qt::PlainText);
    EXPECT_EQ(count(), "3");
    QStringList badges;
    for (const CapsuleLabel* badge : all<CapsuleLabel>("appBadge"))
        badges << badge->text();
    EXPECT_EQ(badges, QStringList({"com.x.", "firefox"})) << "the general fact has no badge";
    EXPECT_EQ(texts("dayTag"), QStringList({"today", "yesterday", "Dec 5"}));
    QStringList sources;
    for (const InkSymbol* symbol : all<InkSymbol>("sourceSymbol"))
        sources << symbol->name();
    EXPECT_EQ(sources, QStringList({"app.dashed", "app.dashed", "globe"}));
    EXPECT_TRUE(all("emptyState").isEmpty());
    EXPECT_TRUE(errorLine()->isHidden());
}

TEST(PanelMemoryContentAppLabel, IsTheLastPieceOfTheIdentityOrTheWholeIdentity)
{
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
    hover(rows[1], QEvent::Enter);
    hover(rows[0], QEvent::Leave);
    EXPECT_EQ(forgetShown(), QList<bool>({false, true, false})) << "leaving the first keeps the second";
    EXPECT_EQ(page->hoveredRowID(), page->items().at(1).id);
    hover(rows[1], QEvent::Leave);
    EXPECT_EQ(forgetShown(), QList<bool>({false, false, false}));
    EXPECT_EQ(page->hoveredRowID(), std::nullopt);

    const QAbstractButton* trash = all<QAbstractButton>("forgetButton").first();
    EXPECT_EQ(trash->toolTip(), "Forget this");
    EXPECT_EQ(trash->accessibleName(), "Forget this");
    EXPECT_EQ(trash->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PanelMemoryContentTest, ForgettingAndClearingRewriteTheFile)
{
    const QList<QWidget*> rows = all("memoryRow");
    hover(rows[1], QEvent::Enter);
    all<QAbstractButton>("forgetButton")[1]->click();
    EXPECT_EQ(storedTexts(), QStringList({"likes <b>green</b> tea", "works on the kolvi repo"}));
    EXPECT_EQ(texts("factText"), QStringList({"works on the kolvi repo", "likes <b>green</b> tea"}));
    EXPECT_EQ(all("memoryRow"), QList<QWidget*>({rows[0], rows[2]})) << "the other rows stay as they were";
    EXPECT_EQ(count(), "2");

    clearAllButton()->click();
    EXPECT_EQ(fakes.memoryFolder.bytes(YorbMemory::fileName), QByteArray("[]"));
    EXPECT_TRUE(all("memoryRow").isEmpty());
    EXPECT_EQ(clearAllButton(), nullptr);
    EXPECT_EQ(all("emptyState").size(), 1);
    EXPECT_EQ(count(), "0");
    EXPECT_TRUE(errorLine()->isHidden());
}

TEST_F(PanelMemoryContentTest, AFactForgottenElsewhereLeavesTheFileAlone)
{
    const YorbMemoryItem newest = page->items().first();
    fakes.memory->remove(newest.id);
    const QByteArray before = fakes.memoryFolder.bytes(YorbMemory::fileName);
    const int removedLines = fakes.memoryFolder.logged(QStringLiteral("memory − removed 1"));

    page->forget(newest);

    EXPECT_EQ(texts("factText"), QStringList({"reads the news at breakfast", "likes <b>green</b> tea"}));
    EXPECT_EQ(fakes.memoryFolder.bytes(YorbMemory::fileName), before);
    EXPECT_EQ(fakes.memoryFolder.logged(QStringLiteral("memory − removed 1")), removedLines);
}

TEST_F(PanelMemoryContentTest, AFailedWriteKeepsTheFactsAndSaysSo)
{
    blockWrites();
    page->forget(page->items().first());
    EXPECT_FALSE(errorLine()->isHidden());
    EXPECT_EQ(count(), "3");
    EXPECT_EQ(texts("factText").size(), 3);
    EXPECT_EQ(fakes.memory->items().size(), 3) << "the store keeps what it could not write away";

    page->clearAll();
    EXPECT_EQ(texts("factText").size(), 3);
    EXPECT_EQ(fakes.memory->items().size(), 3);
    EXPECT_FALSE(errorLine()->isHidden());
    EXPECT_EQ(fakes.memoryFolder.logged(QStringLiteral("memory − cleared all")), 0);
}

TEST_F(PanelMemoryContentTest, AnEmptyMemoryShowsTheEmptyState)
{
    fakes.memory->clear();
    page = std::make_unique<PanelMemoryContent>(fakes.context());
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(all("emptyState").size(), 1);
    EXPECT_TRUE(all("memoryList").isEmpty());
    EXPECT_EQ(clearAllButton(), nullptr);
}

TEST_F(PanelMemoryContentTest, ALongMemoryIsShownABatchAtATimeAsTheListScrolls)
{
    QList<YorbMemoryItem> seeded;
    for (int index = 0; index < 60; ++index)
        seeded.append(
            {QUuid::createUuid(), QStringLiteral("fact %1").arg(index), std::nullopt, fakes.memoryFolder.clock.now()});
    fakes.memoryFolder.write(YorbMemory::fileName, QJsonDocument(RecordCodec::encodeList(seeded)));
    fakes.memory = fakes.openMemory();
    page = std::make_unique<PanelMemoryContent>(fakes.context());
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    const qsizetype firstRows = all("memoryRow").size();
    EXPECT_GE(firstRows, PanelMemoryContent::rowBatch);
    EXPECT_LT(firstRows, 60);
    EXPECT_EQ(count(), "60");

    QScrollBar* bar = all<QScrollArea>("memoryList").first()->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        bar->setValue(bar->maximum());
        return all("memoryRow").size() == 60;
    }));
    QStringList shown = texts("factText");
    EXPECT_EQ(shown.first(), "fact 59");
    EXPECT_EQ(shown.last(), "fact 0");
    EXPECT_EQ(shown.removeDuplicates(), 0);
}

TEST_F(PanelMemoryContentTest, APageLeftWhileARowIsHoveredGoesQuietly)
{
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    hover(all("memoryRow")[1], QEvent::Enter);
    ASSERT_TRUE(page->hoveredRowID());
    // The rows are hidden as the page goes; the page must not hear of it any more.
    page.reset();
}

TEST_F(PanelMemoryContentTest, BackLeadsHome)
{
    for (QAbstractButton* button : all<QAbstractButton>()) {
        if (button->accessibleName() == QStringLiteral("Back to Home"))
            button->click();
    }
    EXPECT_EQ(fakes.shownPages, QList<PanelPageId>{PanelPageId::home});
}

} // namespace
