/*
 * Tests the probe's decisions with fakes in place of the desktop, then the tree search that finds
 * a focused element. In the first part a fake finder hands the probe an element, a lambda supplies
 * the primary selection, and a recording poster collects keystrokes; tests change the fakes
 * between reads and compare the snapshots. In the second part a tree of nodes is generated as the
 * search walks it, and a fake clock makes visits cost time, so that visit and time limits can be
 * checked to the exact count.
 */
#include "speech/focus/FocusedTextFieldProbe.h"

#include "platform/atspi/FocusSearch.h"
#include "platform/x11/KeyModifierFlags.h"
#include "support/FakeClock.h"
#include "support/FinishTask.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

struct FakeElement : AccessibleElement {
    std::optional<QString> roleValue;
    std::optional<bool> editable;
    std::optional<QString> placeholder;
    std::optional<QString> description;
    bool hasText = true;
    bool hasEditableText = false;
    std::optional<QString> selection;
    // Shared by the copies the finder hands out.
    std::shared_ptr<int> labelReads = std::make_shared<int>(0);

    std::optional<QString> role() const override { return roleValue; }
    std::optional<bool> isEditable() const override { return editable; }
    // The comma operator counts the read, then yields the value. The counter sits behind a
    // shared_ptr because the probe reads a copy of the element, while the test looks at the
    // original.
    std::optional<QString> placeholderText() const override { return ++*labelReads, placeholder; }
    std::optional<QString> descriptionText() const override { return ++*labelReads, description; }
    bool exposesText() const override { return hasText; }
    bool exposesEditableText() const override { return hasEditableText; }
    std::optional<QString> selectedText() const override { return selection; }
};

// Hands out copies of one element; status other than success means the lookup failed. Counts its
// lookups and notes the thread of the last one.
struct FakeFinder : FocusedElementFinder {
    int status = success;
    FakeElement element;
    // Atomic because the lookup runs on another thread while the test polls the value from its
    // own.
    std::atomic<int> lookups = 0;
    std::atomic<QThread*> lookedUpOn = nullptr;
    // When set, a lookup waits for the test to let it answer.
    QSemaphore* answer = nullptr;

    Lookup focusedElement() override
    {
        ++lookups;
        lookedUpOn = QThread::currentThread();
        if (answer)
            answer->acquire();
        if (status != success)
            return {status, nullptr};
        return {status, std::make_unique<FakeElement>(element)};
    }
};

struct RecordingPoster : KeystrokePoster {
    std::vector<std::pair<unsigned long, unsigned long long>> posted;
    void postKeystroke(unsigned long keysym, unsigned long long modifiers) override
    {
        posted.emplace_back(keysym, modifiers);
    }
};

struct ProbeFixture : ::testing::Test {
    FakeFinder* finder = nullptr;
    RecordingPoster* poster = nullptr;
    QString primary;
    int primaryReads = 0;
    // Written on the accessibility thread, read once a read has ended.
    QStringList console;
    // Declared last, so it is destroyed first: its callbacks capture the fixture and use primary
    // and console. It also owns the finder and the poster, which makes the two raw pointers above
    // valid only as long as it lives.
    std::unique_ptr<FocusedTextFieldProbe> probe;

    void SetUp() override
    {
        auto ownedFinder = std::make_unique<FakeFinder>();
        auto ownedPoster = std::make_unique<RecordingPoster>();
        // Taken before the moves below, which leave the unique_ptrs empty.
        finder = ownedFinder.get();
        poster = ownedPoster.get();
        probe = std::make_unique<FocusedTextFieldProbe>(FocusedTextFieldProbe::Dependencies{
            std::move(ownedFinder), [this] { return ++primaryReads, primary; }, std::move(ownedPoster),
            [this](const QString& line) { console << line; }});
    }

    FocusedElementSnapshot read() { return test::finish(probe->readFocusedElement()); }
};

} // namespace

TEST_F(ProbeFixture, TextInputRuleFollowsRoleEditabilityAndEditableText)
{
    struct Case {
        const char* name;
        std::optional<QString> role;
        std::optional<bool> editable;
        bool editableText;
        bool isTextInput;
    };
    // Two routes lead to a text input. A known text role is enough unless editable is false, so
    // AXTextField passes with no answer while AXTextArea with false fails. Another role, such as
    // "section", needs both editable true and editable text: "paragraph" with no editable answer
    // fails, and so does "push button" without editable text. A secure field or an unreadable role
    // is refused even when editable is true.
    const Case cases[] = {
        {"field without an editable answer", QStringLiteral("AXTextField"), std::nullopt, false, true},
        {"editable area", QStringLiteral("AXTextArea"), true, true, true},
        {"combo box", QStringLiteral("AXComboBox"), true, false, true},
        {"read-only area", QStringLiteral("AXTextArea"), false, true, false},
        {"editable push button", QStringLiteral("push button"), true, false, false},
        {"rich-text editor of a web page", QStringLiteral("section"), true, true, true},
        {"document editor", QStringLiteral("document text"), true, true, true},
        {"editable text that is not editable", QStringLiteral("paragraph"), false, true, false},
        {"editable text without an answer", QStringLiteral("paragraph"), std::nullopt, true, false},
        {"role compared exactly", QStringLiteral("axtextfield"), true, false, false},
        {"password field", QStringLiteral("AXSecureTextField"), true, true, false},
        {"unreadable role", std::nullopt, true, false, false},
    };
    for (const Case& c : cases) {
        // Starts from a new element so that nothing carries over from the previous case. Changing
        // it here is fine because read() has finished, so no lookup is copying it.
        finder->element = FakeElement{};
        finder->element.roleValue = c.role;
        finder->element.editable = c.editable;
        finder->element.hasEditableText = c.editableText;
        finder->element.placeholder = QStringLiteral("Search");
        finder->element.description = QStringLiteral("Query");
        // The labels are set in each case, so a refused element must come back without them, not
        // just with the flag off.
        const FocusedTextInputInfo expected = c.isTextInput
            ? FocusedTextInputInfo{true, QStringLiteral("Search"), QStringLiteral("Query")}
            : FocusedTextInputInfo{};
        EXPECT_EQ(read().focusedTextInputInfo, expected) << c.name;
    }
    // The console gathers lines from the whole loop. The unknown role comes from the last case,
    // whose role is nullopt, and the read-only line from a case with editable false.
    EXPECT_TRUE(console.contains(QStringLiteral("⌨️ Dictation AX: focused element role=unknown")));
    EXPECT_TRUE(
        console.contains(QStringLiteral("⌨️ Dictation AX: isExplicitlyReadOnly=true → isTextInput=false")));
    EXPECT_TRUE(
        console.contains(QStringLiteral("⌨️ Dictation AX: isExplicitlyReadOnly=false → isTextInput=true")));
}

TEST_F(ProbeFixture, LabelsAreReadOnlyForTextInputsAndKeptAsGiven)
{
    finder->element.roleValue = QStringLiteral("AXTextField");
    finder->element.placeholder = QString(QLatin1String(""));
    EXPECT_EQ(read().focusedTextInputInfo, (FocusedTextInputInfo{true, QString(QLatin1String("")), std::nullopt}));
    // One read of the placeholder and one of the description. The missing description is still
    // asked for, and stays nullopt in the result.
    EXPECT_EQ(*finder->element.labelReads, 2);

    // The new element also brings a new counter at zero, so the check below sees this read alone.
    finder->element = FakeElement{};
    finder->element.roleValue = QStringLiteral("AXTextArea");
    finder->element.editable = false;
    finder->element.placeholder = QStringLiteral("never read");
    EXPECT_EQ(read().focusedTextInputInfo, FocusedTextInputInfo{});
    EXPECT_EQ(*finder->element.labelReads, 0);
}

TEST_F(ProbeFixture, FailedLookupGivesNoTextInput)
{
    finder->status = FocusedElementFinder::accessibilityUnavailable;
    EXPECT_EQ(read().focusedTextInputInfo, FocusedTextInputInfo{});
    // Compares the whole list: a failed lookup logs this line and no role or editability line
    // after it.
    EXPECT_EQ(console,
              QStringList{QStringLiteral("⌨️ Dictation AX: focusedElement lookup axResult=1 gotRef=false")});
}

TEST_F(ProbeFixture, SelectionComesFromTheFieldElsePrimaryAndNeverFromPasswords)
{
    struct Case {
        const char* name;
        int status;
        QString role;
        bool hasText;
        std::optional<QString> selection;
        QString primary;
        std::optional<QString> expected;
    };
    const QString field = QStringLiteral("AXTextField");
    // An element that exposes text settles the matter itself: with no selection, or a blank one,
    // the result is nullopt although primary holds "primary". The fallback applies when the
    // element has no text or the lookup gave no element; in the failed cases the role and text
    // columns therefore have no effect. Blankness is judged on trimmed text, but the result keeps
    // its spaces, as " from xterm " shows.
    const Case cases[] = {
        {"field selection, spaces kept", FocusedElementFinder::success, field, true, QStringLiteral("  two words \n"),
         "primary", QStringLiteral("  two words \n")},
        {"blank selection is none", FocusedElementFinder::success, field, true, QStringLiteral(" \n\t "), "primary",
         std::nullopt},
        {"no selection in a text field: stale primary ignored", FocusedElementFinder::success, field, true,
         std::nullopt, "primary", std::nullopt},
        {"password field: nothing, not even primary", FocusedElementFinder::success,
         QStringLiteral("AXSecureTextField"), true, QStringLiteral("hunter2"), "hunter2", std::nullopt},
        {"element without text: primary", FocusedElementFinder::success, QStringLiteral("terminal"), false,
         std::nullopt, "ls -la", QStringLiteral("ls -la")},
        {"lookup failed: primary", FocusedElementFinder::noFocusedElement, field, true, std::nullopt, " from xterm ",
         QStringLiteral(" from xterm ")},
        {"our own window in front: primary", FocusedElementFinder::ownProcess, field, true, std::nullopt, "mine",
         QStringLiteral("mine")},
        {"blank primary is none", FocusedElementFinder::noFocusedElement, field, true, std::nullopt, "\n ",
         std::nullopt},
    };
    for (const Case& c : cases) {
        finder->status = c.status;
        finder->element = FakeElement{};
        finder->element.roleValue = c.role;
        finder->element.hasText = c.hasText;
        finder->element.selection = c.selection;
        primary = c.primary;
        EXPECT_EQ(read().selectedTextOfFocusedElement, c.expected) << c.name;
    }
}

TEST_F(ProbeFixture, OneLookupPerReadOffTheGuiThreadWhileTheGuiThreadGoesOn)
{
    QSemaphore answer;
    // A shared_ptr calls its deleter even for a null pointer, so this runs on each way out, a
    // failed ASSERT included, and frees a lookup still waiting in acquire().
    const std::shared_ptr<void> answerAtTheEnd(nullptr, [&](void*) { answer.release(100); });
    finder->answer = &answer;
    finder->element.roleValue = QStringLiteral("AXTextArea");
    finder->element.selection = QStringLiteral("buy milk");
    std::optional<FocusedElementSnapshot> snapshot;
    // Kept in a named variable because a coroutine lambda finds its captures in the closure, which
    // has to outlive the suspended task.
    auto reading = [&]() -> QCoro::Task<> { snapshot = co_await probe->readFocusedElement(); };
    QCoro::Task<> task = reading();

    ASSERT_TRUE(QTest::qWaitFor([&] { return finder->lookups == 1; }, 5000));
    EXPECT_NE(finder->lookedUpOn.load(), QCoreApplication::instance()->thread());
    bool ranMeanwhile = false;
    // Queued, so it can run only if this thread's event loop turns while the lookup is still
    // blocked on the semaphore.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ranMeanwhile = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranMeanwhile; }, 1000));
    // The semaphore has not been released yet, so a value here would mean the read did not wait
    // for its lookup.
    EXPECT_FALSE(snapshot);

    answer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot.has_value(); }, 5000));
    EXPECT_EQ(*snapshot, (FocusedElementSnapshot{{true, std::nullopt, std::nullopt}, QStringLiteral("buy milk")}));
    EXPECT_EQ(finder->lookups, 1);
    // The field had a selection of its own, so the primary selection must not even be queried.
    EXPECT_EQ(primaryReads, 0);
}

TEST_F(ProbeFixture, PasteIsControlV)
{
    probe->postPasteKeystroke();
    probe->postCommandKeystroke(0x61);
    using Posted = std::vector<std::pair<unsigned long, unsigned long long>>;
    // X11 keysyms for Latin letters equal their character codes: 0x76 is v and 0x61 is a. The
    // order of the pairs is the order of posting.
    EXPECT_EQ(poster->posted, (Posted{{0x76, KeyModifierFlags::control}, {0x61, KeyModifierFlags::control}}));
}

namespace {

// A tree built on demand: every node has `fanOut` children down to `depth`; the node reached by
// the path `focusedPath` (child indices from the root) is focused. Each visit can cost time.
struct FakeNode : FocusSearchNode {
    struct Tree {
        int fanOut = 10;
        int depth = 4;
        std::vector<int> focusedPath;
        test::FakeClock* clock = nullptr;
        std::chrono::milliseconds costPerVisit{0};
        bool hiddenBranchZero = false;
    };
    // A reference, so a test can alter the tree between searches and nodes built later follow; the
    // tree must outlive its nodes.
    const Tree& tree;
    std::vector<int> path;

    FakeNode(const Tree& tree, std::vector<int> path) : tree(tree), path(std::move(path)) { }
    bool isFocused() const override
    {
        // The cost is charged here because the search asks each visited node whether it is
        // focused. A cost above zero needs clock to be set.
        if (tree.costPerVisit.count() > 0)
            tree.clock->advance(tree.costPerVisit);
        return path == tree.focusedPath;
    }
    // Just the branch's top node reports itself hidden; its descendants would still say they are
    // showing. The search has to skip the whole branch on the strength of that one answer.
    bool isShowing() const override { return !(tree.hiddenBranchZero && path == std::vector<int>{0}); }
    std::vector<std::unique_ptr<FocusSearchNode>> children() const override
    {
        std::vector<std::unique_ptr<FocusSearchNode>> result;
        // The root has an empty path, so depth 4 gives five levels: 1 + 10 + 100 + 1000 + 10000
        // nodes.
        if (int(path.size()) >= tree.depth)
            return result;
        for (int i = 0; i < tree.fanOut; ++i) {
            std::vector<int> child = path;
            child.push_back(i);
            result.push_back(std::make_unique<FakeNode>(tree, child));
        }
        return result;
    }
};

std::vector<std::unique_ptr<FocusSearchNode>> rootOf(const FakeNode::Tree& tree)
{
    std::vector<std::unique_ptr<FocusSearchNode>> roots;
    roots.push_back(std::make_unique<FakeNode>(tree, std::vector<int>{}));
    return roots;
}

std::vector<int> pathOf(const std::unique_ptr<FocusSearchNode>& node)
{
    // {-1} stands for nothing found. An empty path could not, since it is the root's.
    return node ? static_cast<const FakeNode&>(*node).path : std::vector<int>{-1};
}

} // namespace

TEST(FocusSearch, FindsTheFirstFocusedElementInTreeOrderWithinItsVisitsAndTime)
{
    test::FakeClock clock;
    FakeNode::Tree tree; // 11,111 elements
    tree.clock = &clock;

    tree.focusedPath = {0, 3, 1};
    FocusSearch near({}, clock);
    EXPECT_EQ(pathOf(near.findFocused(rootOf(tree))), (std::vector<int>{0, 3, 1}));
    // The root, 0, the 111 elements under each of 0/0 to 0/2, 0/3, the 11 under 0/3/0, then 0/3/1.
    EXPECT_EQ(near.visits(), 1 + 1 + 3 * 111 + 1 + 11 + 1);

    tree.focusedPath = {9, 9, 9, 9}; // the last element
    // The default limits stop the search at 5000 visits, far short of the target, which is number
    // 11,111 in tree order. With no cost per visit the clock stands still, so time plays no part.
    FocusSearch capped({}, clock);
    EXPECT_EQ(pathOf(capped.findFocused(rootOf(tree))), (std::vector<int>{-1}));
    EXPECT_EQ(capped.visits(), 5000);

    FocusSearch large({20000, 500ms}, clock);
    EXPECT_EQ(pathOf(large.findFocused(rootOf(tree))), (std::vector<int>{9, 9, 9, 9}));

    tree.costPerVisit = 1ms; // an application that answers slowly
    // At 1 ms a visit the 500 ms run out after 500 visits, well below the 20,000 allowed, so here
    // time is the limit that ends the search.
    FocusSearch slow({20000, 500ms}, clock);
    EXPECT_EQ(pathOf(slow.findFocused(rootOf(tree))), (std::vector<int>{-1}));
    EXPECT_EQ(slow.visits(), 500);

    tree.costPerVisit = 0ms;
    tree.hiddenBranchZero = true;
    tree.focusedPath = {0, 3, 1}; // inside a part that isn't showing
    FocusSearch hidden({20000, 500ms}, clock);
    EXPECT_EQ(pathOf(hidden.findFocused(rootOf(tree))), (std::vector<int>{-1}));
    // The root, the hidden node 0 itself, and nine branches of 1 + 10 + 100 + 1000 = 1111 nodes:
    // 10,001 visits. Node 0 is counted but its 1110 descendants are not.
    EXPECT_EQ(hidden.visits(), 1 + 1 + 9 * 1111);
}
