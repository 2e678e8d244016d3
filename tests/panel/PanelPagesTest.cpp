/*
 * Checks that an open page follows its store and that the shared page opening wires the header's
 * buttons. Two tests build pages on fakes, change a store or forget a fact while the page is
 * alive, and read the page's items or rows again. The last opens a plain widget as a page and
 * counts where its back and close clicks arrive.
 */
#include "panel/PanelPages.h"
#include "FakePanelContext.h"
#include "panel/PanelPage.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/pages/memory/PanelMemoryContent.h"
#include "panel/pages/skills/PanelSkillsContent.h"
#include "panel/pages/skills/SkillRow.h"
#include "ui/PlainButton.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kolvi;

namespace {

// The cast is unchecked, so this may only be given the memory page; the table of the first test
// pairs each reader with its page's id.
QStringList memoryShown(PanelPage* page)
{
    QStringList shown;
    for (const YorbMemoryItem& item : static_cast<PanelMemoryContent*>(page)->items())
        shown.append(item.text);
    return shown;
}

QStringList skillsShown(PanelPage* page)
{
    // Lets widgets that wait for their deletion go before the rows are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList shown;
    for (const SkillRow* row : static_cast<PanelSkillsContent*>(page)->rows())
        shown.append(row->skill().name);
    return shown;
}

// The values go by position, so a field added or moved in YorbSkill shifts those after it, and
// strings next to each other would swap without a compile error. The tests look only at the name.
YorbSkill skill(const QString& name, const QDateTime& now)
{
    return {QUuid::createUuid(),
            name,
            QStringLiteral("s"),
            QStringLiteral("w"),
            QStringLiteral("i"),
            QStringLiteral("writing"),
            QStringLiteral("pencil"),
            true,
            now,
            now,
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

TEST(PanelPagesTest, AnOpenPageShowsARecordAddedToItsStoreAfterwards)
{
    const struct {
        PanelPageId page;
        std::function<void(test::FakePanelContext&)> add;
        std::function<QStringList(PanelPage*)> shown;
        QStringList before;
        QStringList after;
    } cases[] = {
        {PanelPageId::memory,
         [](test::FakePanelContext& fakes) {
             // The page lists the newest fact first, so the second one added here leads the
             // expected list.
             fakes.memory->add(QStringLiteral("likes green tea"), std::nullopt);
             fakes.memory->add(QStringLiteral("walks at noon"), std::nullopt);
         },
         &memoryShown,
         {},
         {"walks at noon", "likes green tea"}},
        // As the Skills Library window installs one while the panel shows the skills page.
        {PanelPageId::skills,
         [](test::FakePanelContext& fakes) {
             fakes.skillStore.install(skill(QStringLiteral("Summaries"), fakes.skillFolder.clock.now()));
         },
         &skillsShown,
         {},
         {"Summaries"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PanelPages::title(c.page).toStdString());
        // Fresh fakes for each case keep one case's records out of the next. They are declared
        // before the page, so the page is destroyed first.
        test::FakePanelContext fakes;
        std::unique_ptr<PanelPage> page(PanelPages::make(c.page, fakes.context()));
        // Read before the record is added, to prove that the page was already open without it and
        // picked it up from the store.
        EXPECT_EQ(c.shown(page.get()), c.before);
        c.add(fakes);
        EXPECT_EQ(c.shown(page.get()), c.after);
    }
}

TEST(PanelPagesTest, AFactForgottenOnTheMemoryPageTakesOnlyItsOwnRowAway)
{
    test::FakePanelContext fakes;
    for (const char* fact : {"likes green tea", "walks at noon", "reads at night"})
        fakes.memory->add(QString::fromLatin1(fact), std::nullopt);
    PanelMemoryContent page(fakes.context());
    const QList<PanelCard*> rows = page.findChildren<PanelCard*>(QStringLiteral("memoryRow"));
    ASSERT_EQ(rows.size(), 3);
    // Facts are listed newest first, so row 0 is "reads at night", the one forgotten below, and
    // these are the other two. A QPointer turns null when its widget is deleted, which gives away
    // a rebuilt list even if the new rows read the same.
    QList<QPointer<PanelCard>> kept(rows.begin() + 1, rows.end());

    page.forget(page.items().first());
    // A row removed with deleteLater would still look alive without this, and the check on the
    // kept rows would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(memoryShown(&page), QStringList({"walks at noon", "likes green tea"}));
    for (const QPointer<PanelCard>& row : kept)
        EXPECT_FALSE(row.isNull()) << "the rows left stay as they were, scrolled where the user had them";
}

TEST(PanelPagesTest, APageOpensWithItsHeaderLeadingHomeAndClosingThePanelUnlessItSaysOtherwise)
{
    test::FakePanelContext fakes;
    int ownBacks = 0;
    int ownCloses = 0;
    // Options left unset fall back to the panel's calls: back shows home and close dismisses the
    // panel. A page that sets both gets the clicks itself, and the panel's calls must then stay
    // unused.
    const struct {
        const char* name;
        PageOpening::Options options;
        QList<PanelPageId> shownPages;
        int dismissals;
        int ownBacks;
        int ownCloses;
    } cases[] = {
        {"the panel's own", {}, {PanelPageId::home}, 1, 0, 0},
        {"the page's own", {.back = [&ownBacks] { ++ownBacks; }, .close = [&ownCloses] { ++ownCloses; }}, {}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.shownPages.clear();
        // The fakes and the counters serve both cases, so each case starts them from nothing.
        fakes.dismissals = ownBacks = ownCloses = 0;
        QWidget page;
        auto* header = new PanelPageHeader(QStringLiteral("Memory"), fakes.clock, {});
        QVBoxLayout* column = PageOpening::open(&page, fakes.context(), header, c.options);
        // The returned column is already the page's layout, and the width is set before the page
        // is ever shown.
        EXPECT_EQ(column, page.layout());
        EXPECT_EQ(page.width(), PanelPage::columnWidth);
        header->backButton()->click();
        header->closeButton()->click();
        // Not QList's ==: on two empty lists it hands memcmp null pointers, which the sanitized run rejects.
        EXPECT_TRUE(std::ranges::equal(fakes.shownPages, c.shownPages));
        EXPECT_EQ(fakes.dismissals, c.dismissals);
        EXPECT_EQ(ownBacks, c.ownBacks);
        EXPECT_EQ(ownCloses, c.ownCloses);
    }
}

} // namespace
