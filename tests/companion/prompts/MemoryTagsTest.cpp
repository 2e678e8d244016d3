/*
 * Checks how the memory tags in a reply change the stored facts and activities, and what the toast
 * then says. The first six tests call apply() on the stores of a FakeKnowledge, then read back its
 * facts, its savedActivities or the returned subtitle, which is empty when there is nothing to
 * show. The last two go through applyMemoryTags(), which passes the result to a toast presenter by
 * way of the event loop, so they must run processEvents() before they judge the toast.
 */
#include "companion/prompts/MemoryTags.h"

#include "companion/FakeKnowledge.h"
#include "support/FakeClock.h"
#include "ui/YorbActionToastPresenter.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kolvi;
using kolvi::test::FakeClock;

namespace {

using Fact = FakeKnowledge::Fact;
using Activity = FakeKnowledge::Activity;

const std::optional<QString> editor = QStringLiteral("org.gnome.TextEditor");

} // namespace

TEST(MemoryTagsTest, FactsGoToTheMemoryAndCountForTheToast)
{
    FakeKnowledge knowledge;
    knowledge.facts = {{QStringLiteral("Drinks coffee"), std::nullopt}};

    const auto subtitle =
        MemoryTags::apply(QStringLiteral("[REMEMBER: likes tea] sure [REMEMBER-APP: uses dark theme] [FORGET: coffee]"),
                          editor, knowledge.stores());

    // The comparison depends on order: the app fact stands first although its tag comes second in
    // the reply. "Drinks coffee" is gone because FORGET needs only a part of the stored text, here
    // "coffee".
    const QList<Fact> expected = {{QStringLiteral("uses dark theme"), editor},
                                  {QStringLiteral("likes tea"), std::nullopt}};
    EXPECT_EQ(knowledge.facts, expected);
    // Three tags ran but only the two REMEMBER kinds count; FORGET adds nothing to the number.
    EXPECT_EQ(subtitle, QStringLiteral("2 things noted"));
}

TEST(MemoryTagsTest, OneFactIsItsOwnSubtitle)
{
    FakeKnowledge knowledge;
    // With exactly one fact the subtitle is its trimmed text instead of a count.
    EXPECT_EQ(MemoryTags::apply(QStringLiteral("[REMEMBER:  likes tea ]"), editor, knowledge.stores()),
              QStringLiteral("likes tea"));
}

TEST(MemoryTagsTest, TheSameFactTwiceIsKeptOnceAndCountedTwice)
{
    FakeKnowledge knowledge;
    const auto subtitle = MemoryTags::apply(QStringLiteral("[REMEMBER: likes tea] [REMEMBER: Likes tea]"), std::nullopt,
                                            knowledge.stores());
    // "Likes tea" differs from the stored fact only in case, so it is a duplicate. It still counts
    // because the fact was new to the memory when this reply began.
    EXPECT_EQ(knowledge.facts.size(), 1);
    EXPECT_EQ(subtitle, QStringLiteral("2 things noted"));
}

TEST(MemoryTagsTest, OnlyFactsTheMemoryAlreadyKnewShowNoToast)
{
    FakeKnowledge knowledge;
    knowledge.facts = {{QStringLiteral("likes tea"), std::nullopt}};
    // Neither tag counts: the first repeats a fact known before the reply, the second is blank.
    EXPECT_FALSE(
        MemoryTags::apply(QStringLiteral("[REMEMBER: Likes tea] [REMEMBER: ]"), std::nullopt, knowledge.stores()));
}

TEST(MemoryTagsTest, TheLastResumeIsSavedAndNothingIsNoted)
{
    FakeKnowledge knowledge;
    const auto subtitle =
        MemoryTags::apply(QStringLiteral("[RESUME: opened the panel] then [RESUME: added the title] [FORGET: tea]"),
                          std::nullopt, knowledge.stores());
    // Each reply saves one activity at most, so "opened the panel" is dropped rather than saved
    // first and replaced.
    EXPECT_EQ(knowledge.savedActivities, QList<Activity>({{QStringLiteral("added the title"), std::nullopt}}));
    EXPECT_FALSE(subtitle);
}

TEST(MemoryTagsTest, WithoutAFrontApplicationAppFactsAreGeneral)
{
    FakeKnowledge knowledge;
    MemoryTags::apply(QStringLiteral("[REMEMBER-APP: uses tabs] [RESUME: step two]"), std::nullopt, knowledge.stores());
    // The app scope comes from the second argument, so without one the fact is stored like a plain
    // REMEMBER.
    EXPECT_EQ(knowledge.facts, QList<Fact>({{QStringLiteral("uses tabs"), std::nullopt}}));
    EXPECT_EQ(knowledge.savedActivities, QList<Activity>({{QStringLiteral("step two"), std::nullopt}}));
}

TEST(MemoryTagsTest, TheToastFollowsOnTheEventLoop)
{
    FakeClock clock;
    YorbActionToastPresenter toasts(clock, [] {});
    FakeKnowledge knowledge;

    MemoryTags::applyMemoryTags(QStringLiteral("[REMEMBER: a] [REMEMBER: b]"), std::nullopt, knowledge.stores(),
                                toasts);
    EXPECT_FALSE(toasts.state().current()) << "shown only after the reply handling has gone on";
    // Runs the queued toast call; without it current() would still be empty below.
    QCoreApplication::processEvents();

    ASSERT_TRUE(toasts.state().current());
    EXPECT_EQ(toasts.state().current()->iconSystemName, QStringLiteral("brain"));
    EXPECT_EQ(toasts.state().current()->title, QStringLiteral("Saved to memory"));
    EXPECT_EQ(toasts.state().current()->subtitle, QStringLiteral("2 things noted"));
}

TEST(MemoryTagsTest, OnlyForgettingShowsNoToast)
{
    FakeClock clock;
    YorbActionToastPresenter toasts(clock, [] {});
    FakeKnowledge knowledge;
    MemoryTags::applyMemoryTags(QStringLiteral("[FORGET: tea]"), std::nullopt, knowledge.stores(), toasts);
    QCoreApplication::processEvents();
    // The events were processed first, so an empty state means that no toast was queued, not that
    // it is still waiting.
    EXPECT_FALSE(toasts.state().current());
}
