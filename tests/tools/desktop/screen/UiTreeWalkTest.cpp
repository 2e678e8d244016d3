/*
 * Checks the accessibility tree walk and the three tools built on it against trees held in memory,
 * so no real desktop is read or clicked. The first tests hand a root element straight to the walk
 * and compare the printed lines and the reason it stopped. The later ones go through a fixture
 * with two fake applications, a recording input and a fake clock, and run each tool call to its
 * end before checking anything. Elements are rebuilt from the stored nodes whenever applications
 * are asked for, so a test changes a node between calls and the next call sees it. Actions and
 * posted input pile up across the calls of one test.
 */
#include "tools/desktop/screen/UiTreeWalk.h"
#include "ScreenInputTestSupport.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "support/FakeClock.h"
#include "tools/desktop/screen/AccessibilityUiTools.h"

#include <gtest/gtest.h>

using namespace kolvi;
using kolvi::test::FakeClock;
using namespace std::chrono_literals;

namespace {

// A tree held in memory. Clones hand out copies so a walk may own what it finds.
struct FakeNode {
    QString role;
    QString title;
    // No value and an empty value are distinct: nullopt stands for an element without a text
    // value.
    std::optional<QString> value;
    QString description;
    QRect frame;
    std::vector<FakeNode> children;
    bool hidden = false;
    // Nullopt lets the press succeed; a text makes it fail, and that text shows up in the tool's
    // error message.
    std::optional<QString> pressFailure;
    bool takesFocus = true;
    bool takesText = true;
};

// Shared by the elements of a tree through a shared_ptr, so the record survives the short-lived
// elements that a walk creates and drops.
struct Log {
    QStringList actions;
    int reads = 0;
    // Runs on each role() call, which lets a test make reading an element cost time.
    std::function<void()> onRead;
    // Runs when focus is asked for or text is set, after the entry is logged; press() does not
    // call it.
    std::function<void()> onAction;
};

class FakeElement : public UiElement {
public:
    // Copies the node with its whole subtree, so an element stays valid after its parent is gone,
    // and later edits to the source node do not reach it.
    FakeElement(const FakeNode& node, std::shared_ptr<Log> log) : m_node(node), m_log(std::move(log)) { }
    // The one getter that counts and calls onRead. The time cap test takes it as the cost of
    // visiting one element, so its figures depend on the walk reading the role once per element.
    QString role() const override
    {
        ++m_log->reads;
        if (m_log->onRead)
            m_log->onRead();
        return m_node.role;
    }
    QString title() const override { return m_node.title; }
    QString description() const override { return m_node.description; }
    std::optional<QString> textValue() const override { return m_node.value; }
    QStringList otherNames() const override { return {}; }
    bool isHidden() const override { return m_node.hidden; }
    QRect frame() const override { return m_node.frame; }
    // Builds fresh elements at each call and passes the log on, so actions on a deep descendant
    // land in the same record as those on the root.
    std::vector<std::unique_ptr<UiElement>> children() const override
    {
        std::vector<std::unique_ptr<UiElement>> result;
        for (const FakeNode& child : m_node.children)
            result.push_back(std::make_unique<FakeElement>(child, m_log));
        return result;
    }
    // Returns the reason for a failure, or nullopt on success. The attempt is logged in both
    // cases.
    std::optional<QString> press() override
    {
        m_log->actions << QStringLiteral("press ") + m_node.title;
        return m_node.pressFailure;
    }
    bool takeFocus() override
    {
        m_log->actions << QStringLiteral("focus ") + m_node.title;
        if (m_log->onAction)
            m_log->onAction();
        return m_node.takesFocus;
    }
    // Logged before the answer is given, so an entry proves an attempt and not that the text was
    // accepted.
    bool setText(const QString& text) override
    {
        m_log->actions << QStringLiteral("set ") + m_node.title + QLatin1Char(' ') + text;
        if (m_log->onAction)
            m_log->onAction();
        return m_node.takesText;
    }

private:
    FakeNode m_node;
    std::shared_ptr<Log> m_log;
};

FakeNode leaf(const QString& role, const QString& title, std::optional<QString> value, const QString& description,
              QRect frame)
{
    FakeNode result;
    result.role = role;
    result.title = title;
    result.value = std::move(value);
    result.description = description;
    result.frame = frame;
    return result;
}

// The default frame has its centre at 640 + 80/2 = 680 and 500 + 30/2 = 515, the (680, 515) that
// many expectations below rely on.
FakeNode button(const QString& title, QRect frame = {640, 500, 80, 30})
{
    return leaf(QStringLiteral("AXButton"), title, std::nullopt, {}, frame);
}

// The default frame must have a size, because the walk drops sizeless elements together with their
// children.
FakeNode node(const QString& role, std::vector<FakeNode> children, QRect frame = {0, 0, 100, 100})
{
    FakeNode result = leaf(role, {}, std::nullopt, {}, frame);
    result.children = std::move(children);
    return result;
}

// Uses a throwaway log, so it suits tests that look at nothing but the listing.
UiTreeWalk::Listing list(const FakeNode& root, const QString& filter = {}, UiTreeWalk::Limits limits = {})
{
    FakeElement element(root, std::make_shared<Log>());
    return UiTreeWalk::collect(element, filter, {}, limits);
}

// The application itself gets no line. Labels have quotes and backslashes escaped and the newline
// turned into a space, and the 250-character title is cut to 200 without an ellipsis.
TEST(UiTreeWalk, PrintsElementLinesWithEscapedLabelsAndNeverAPassword)
{
    FakeNode quoted = button(QStringLiteral("Say \"hi\" \\ now\nplease"));
    // Has a value but no title, so a walk that fell back to the value as it does for the text
    // field below would print it.
    FakeNode password = leaf(UiElement::passwordFieldRole, {}, QStringLiteral("hunter2"), {}, {0, 0, 10, 10});
    // Carries both a value and a description: the value wins as the label when there is no title.
    FakeNode valued =
        leaf(QStringLiteral("AXTextField"), {}, QStringLiteral("typed"), QStringLiteral("desc"), {0, 0, 10, 10});
    // An odd size pins the rounding: 11/2 is printed as 5. The 10-wide frames above also give 5,
    // where QRect::center() would give 4.
    FakeNode described = leaf(QStringLiteral("AXImage"), {}, std::nullopt, QStringLiteral("Logo"), {0, 0, 11, 11});
    FakeNode longTitle = button(QString(250, QLatin1Char('a')));
    const UiTreeWalk::Listing listing = list(node(QStringLiteral("AXApplication"),
                                                  {button(QStringLiteral("Save")), node(QStringLiteral("AXGroup"), {}),
                                                   quoted, password, valued, described, longTitle}));
    EXPECT_EQ(listing.stop, UiTreeWalk::Stop::complete);
    EXPECT_EQ(listing.lines,
              QStringList({QStringLiteral("[Button] \"Save\" at (680, 515) size 80\u00D730"),
                           QStringLiteral("[Group] at (50, 50) size 100\u00D7100"),
                           QStringLiteral("[Button] \"Say \\\"hi\\\" \\\\ now please\" at (680, 515) size 80\u00D730"),
                           QStringLiteral("[SecureTextField] at (5, 5) size 10\u00D710"),
                           QStringLiteral("[TextField] \"typed\" at (5, 5) size 10\u00D710"),
                           QStringLiteral("[Image] \"Logo\" at (5, 5) size 11\u00D711"),
                           QStringLiteral("[Button] \"") + QString(200, QLatin1Char('a'))
                               + QStringLiteral("\" at (680, 515) size 80\u00D730")}));
}

// A window gets no line of its own but its children are still reached, while a hidden or sizeless
// group takes its whole subtree out of the listing.
TEST(UiTreeWalk, SkipsHiddenAndSizelessSubtreesButWalksThroughOtherRoles)
{
    FakeNode hidden = node(QStringLiteral("AXGroup"), {button(QStringLiteral("Under hidden"))});
    hidden.hidden = true;
    const FakeNode sizeless = node(QStringLiteral("AXGroup"), {button(QStringLiteral("Under sizeless"))}, {});
    const FakeNode window = node(QStringLiteral("AXWindow"), {button(QStringLiteral("In window"))});
    const UiTreeWalk::Listing listing = list(node(QStringLiteral("AXApplication"), {hidden, sizeless, window}));
    EXPECT_EQ(listing.lines, QStringList({QStringLiteral("[Button] \"In window\" at (680, 515) size 80\u00D730")}));
}

TEST(UiTreeWalk, FilterMatchesRoleAndLabelAndStillWalksChildren)
{
    const FakeNode tree =
        node(QStringLiteral("AXApplication"),
             {node(QStringLiteral("AXToolbar"), {button(QStringLiteral("Open")), button(QStringLiteral("Save"))}),
              node(QStringLiteral("AXStaticText"), {})});
    // The toolbar does not match, yet both buttons inside it are found, so a failed match must not
    // end the descent.
    EXPECT_EQ(list(tree, QStringLiteral("button")).lines.size(), 2);
    // Letter case is ignored, and the filter may use the full role with its prefix, which the
    // printed line leaves out, together with the label.
    EXPECT_EQ(list(tree, QStringLiteral("axbutton save")).lines,
              QStringList({QStringLiteral("[Button] \"Save\" at (680, 515) size 80\u00D730")}));
    // A matching parent does not bring its children in: the two buttons stay out.
    EXPECT_EQ(list(tree, QStringLiteral("toolbar")).lines.size(), 1);
    EXPECT_EQ(list(tree).lines.size(), 4);
}

TEST(UiTreeWalk, StopsAtTwoHundredLinesAndAtDepthFourteen)
{
    std::vector<FakeNode> many(250, button(QStringLiteral("B")));
    EXPECT_EQ(list(node(QStringLiteral("AXApplication"), many)).lines.size(), UiTreeWalk::maxLines);

    // A chain of groups: the application is level 0, the deepest listed group level 14.
    FakeNode chain = node(QStringLiteral("AXGroup"), {});
    // Wraps the first group 20 times, giving 21 nested groups at levels 1 to 21, of which levels 1
    // to 14 are listed.
    for (int level = 0; level < 20; ++level)
        chain = node(QStringLiteral("AXGroup"), {chain});
    EXPECT_EQ(list(node(QStringLiteral("AXApplication"), {chain})).lines.size(), 14);
}

TEST(UiTreeWalk, StopsAtTheVisitCapAndTheTimeCapAndSaysSo)
{
    const FakeNode tree = node(QStringLiteral("AXApplication"), std::vector<FakeNode>(50, button(QStringLiteral("B"))));
    // The application uses up one of the 10 visits without producing a line, which leaves 9
    // buttons.
    const UiTreeWalk::Listing capped = list(tree, {}, {10, 1000ms, nullptr});
    EXPECT_EQ(capped.stop, UiTreeWalk::Stop::visitCap);
    EXPECT_EQ(capped.lines.size(), 9);
    EXPECT_TRUE(UiTreeWalk::stopNote(capped.stop, {10, 1000ms, nullptr}).contains(QStringLiteral("after 10 elements")));

    // Each element read takes 100 ms of a slow application.
    auto log = std::make_shared<Log>();
    std::chrono::milliseconds elapsed{0};
    // Time moves only when a role is read, and the limits below return this same variable. The
    // application and 9 buttons bring it to 10 × 100 ms = 1000 ms, where the walk stops with 9
    // lines.
    log->onRead = [&] { elapsed += 100ms; };
    FakeElement root(tree, log);
    const UiTreeWalk::Limits slow{1000, 1000ms, [&] { return elapsed; }};
    const UiTreeWalk::Listing timed = UiTreeWalk::collect(root, {}, {}, slow);
    EXPECT_EQ(timed.stop, UiTreeWalk::Stop::timeCap);
    EXPECT_EQ(timed.lines.size(), 9);
    EXPECT_EQ(UiTreeWalk::stopNote(timed.stop, slow),
              QStringLiteral("(The walk stopped after 1 seconds, so this may be incomplete; name an app or a filter to "
                             "narrow it.)"));

    // An empty match alone does not prove the element is absent; the stop reason tells a search
    // that was cut short from one that saw the whole tree.
    const UiTreeWalk::Search search = UiTreeWalk::find(std::make_unique<FakeElement>(tree, std::make_shared<Log>()),
                                                       QStringLiteral("none"), false, {10, 1000ms, nullptr});
    EXPECT_EQ(search.match, nullptr);
    EXPECT_EQ(search.stop, UiTreeWalk::Stop::visitCap);
}

// The tools over a fake desktop of two applications; the synthetic input records what it posts.
class FakeApplications : public UiApplications {
public:
    // Kept open to the tests, which reach nodes by index, so the order of applications and
    // children matters.
    std::vector<std::pair<QString, FakeNode>> apps;
    std::shared_ptr<Log> log = std::make_shared<Log>();

    // Makes new root elements from the current nodes at each call, all writing to the one log.
    std::vector<Application> running() override
    {
        std::vector<Application> result;
        for (const auto& [name, root] : apps)
            result.push_back({name, 1, std::make_unique<FakeElement>(root, log)});
        return result;
    }
    // The first entry counts as frontmost, so Editor is what a tool gets when no application is
    // named; an empty list gives nullopt.
    std::optional<Application> frontmost() override
    {
        std::vector<Application> all = running();
        if (all.empty())
            return std::nullopt;
        return std::move(all.front());
    }
};

class RecordingInput : public SyntheticInput {
public:
    QStringList posted;
    // Sets the result of both calls. The input is recorded even when this is false, so tests can
    // tell a failed post from one that was not tried.
    bool works = true;
    QCoro::Task<bool> leftClick(QPoint point) override
    {
        posted << QStringLiteral("click %1,%2").arg(point.x()).arg(point.y());
        co_return works;
    }
    QCoro::Task<bool> paste(QString text) override
    {
        posted << QStringLiteral("paste ") + text;
        co_return works;
    }
};

// Holds the tools and their fakes. The constructor body can fill the applications after the tools
// are built because both hold the same shared object.
class AccessibilityToolsTest : public ::testing::Test {
protected:
    AccessibilityToolsTest()
    {
        // Same title as the text field and placed before it, so a search that took the first match
        // would choose the button.
        FakeNode searchButton = button(QStringLiteral("Search"));
        FakeNode searchField =
            leaf(QStringLiteral("AXTextField"), QStringLiteral("Search"), std::nullopt, {}, {10, 10, 200, 20});
        // The window's title also contains "save" and comes before its own button, which makes it
        // the first match for that name.
        FakeNode saveAs = node(QStringLiteral("AXWindow"), {button(QStringLiteral("Save"))});
        saveAs.title = QStringLiteral("Save As");
        FakeNode secret = leaf(UiElement::passwordFieldRole, {}, QStringLiteral("hunter2"), {}, {0, 0, 10, 10});
        applications->apps = {
            {QStringLiteral("Editor"),
             node(QStringLiteral("AXApplication"), {saveAs, searchButton, searchField, secret})},
            {QStringLiteral("Player"), node(QStringLiteral("AXApplication"), {button(QStringLiteral("Play"))})}};
    }

    // Runs one call to its end and returns the result. Any tool name other than the first two goes
    // to ax_type. The parameter input hides the member of that name, so here it means the JSON
    // arguments and not the recorder.
    AgentToolExecutionResult run(const QString& tool, const QJsonObject& input)
    {
        QCoro::Task<AgentToolExecutionResult> task = tool == QLatin1StringView("get_ui")
            ? tools.executeGetUI(QStringLiteral("id"), input, session)
            : tool == QLatin1StringView("ax_click") ? tools.executeAXClick(QStringLiteral("id"), input)
                                                    : tools.executeAXType(QStringLiteral("id"), input);
        // The pauses run on the fake clock, moved on only while work waits on it: the walk itself reads
        // the clock from the accessibility thread and must not see time pass.
        return drive(clock, std::move(task));
    }

    FakeClock clock;
    std::shared_ptr<FakeApplications> applications = std::make_shared<FakeApplications>();
    std::shared_ptr<RecordingInput> input = std::make_shared<RecordingInput>();
    // Passed to get_ui alone; the screenshot scale and frame set on it stay in force for later
    // calls in the same test.
    std::shared_ptr<AgentToolSession> session = std::make_shared<AgentToolSession>();
    // Must stay below the clock, applications and input: members are initialised in declaration
    // order, and this one is built from those three.
    AccessibilityUiTools tools{applications, input, clock};
};

// Positions and sizes are divided by the scale: 680/2 = 340, 515/2 = 257.5 printed as 257, and
// 80×30 becomes 40×15. The application is found by part of its name, whatever the letter case.
TEST_F(AccessibilityToolsTest, GetUIChoosesTheApplicationAndPrintsScreenshotCoordinates)
{
    session->lastScreenshotScaleX = 2.0;
    session->lastScreenshotScaleY = 2.0;
    EXPECT_EQ(run(QStringLiteral("get_ui"), {{"app", "play"}}).textContent,
              QStringLiteral("UI elements in 'Player' (1 found). Coordinates are in the pixels of the last screenshot "
                             "\u2014 use these directly for computer left_click:\n\n"
                             "[Button] \"Play\" at (340, 257) size 40\u00D715"));
    const AgentToolExecutionResult missing = run(QStringLiteral("get_ui"), {{"app", "Mail"}});
    EXPECT_EQ(missing, AgentToolExecutionResult::text("id", "App 'Mail' is not running.", true));
    // With no application named this lists Editor, the one that holds the password field.
    EXPECT_FALSE(run(QStringLiteral("get_ui"), {}).textContent.contains(QStringLiteral("hunter2")));
    applications->apps.clear();
    EXPECT_EQ(run(QStringLiteral("get_ui"), {}),
              AgentToolExecutionResult::text("id", "No frontmost application.", true));
}

TEST_F(AccessibilityToolsTest, GetUIMeasuresFromTheDisplayTheLastScreenshotShowed)
{
    // The last screenshot showed a display whose top-left corner is at (500, 100); a click at the
    // reported position must land on the element's centre (680, 515).
    session->lastScreenshotDisplayFrame = GlobalCoordinates::current().fromQt(QRectF(500, 100, 1280, 1024));
    // The display's corner is taken off before scaling: (680 - 500)/2 = 90 and (515 - 100)/2.5 =
    // 166. The different scales would expose swapped axes, and the height becomes 30/2.5 = 12.
    session->lastScreenshotScaleX = 2.0;
    session->lastScreenshotScaleY = 2.5;
    EXPECT_TRUE(run(QStringLiteral("get_ui"), {{"app", "play"}})
                    .textContent.endsWith(QStringLiteral("[Button] \"Play\" at (90, 166) size 40\u00D712")));
}

TEST_F(AccessibilityToolsTest, AXClickPressesTheFirstMatchOrClicksItsCentre)
{
    EXPECT_EQ(run(QStringLiteral("ax_click"), {{"name", "save"}}),
              AgentToolExecutionResult::text("id", "Clicked 'save' via AXPress.", false));
    // The window was pressed, not the Save button inside it: the first match in walk order wins
    // over a closer one further on.
    EXPECT_EQ(applications->log->actions, QStringList({QStringLiteral("press Save As")}));

    // A refused press sends the tool on to a click at the element's centre.
    applications->apps[1].second.children[0].pressFailure = QStringLiteral("it has no actions");
    EXPECT_EQ(run(QStringLiteral("ax_click"), {{"name", "Play"}, {"app", "player"}}),
              AgentToolExecutionResult::text("id", "Clicked 'Play' at (680, 515).", false));
    // The click uses the unscaled screen position, unlike the coordinates get_ui prints.
    EXPECT_EQ(input->posted, QStringList({QStringLiteral("click 680,515")}));

    // When the click fails as well, the message gives the reason for the failed press.
    input->works = false;
    EXPECT_EQ(run(QStringLiteral("ax_click"), {{"name", "Play"}, {"app", "player"}}),
              AgentToolExecutionResult::text("id", "AXPress failed for 'Play': it has no actions.", true));

    // Without a place on screen there is nothing to click: never the point (0, 0).
    input->works = true;
    // Drops the clicks recorded above, so that an empty list below proves nothing was posted this
    // time.
    input->posted.clear();
    applications->apps[1].second.children[0].frame = {};
    EXPECT_TRUE(run(QStringLiteral("ax_click"), {{"name", "Play"}, {"app", "player"}}).isError);
    EXPECT_TRUE(input->posted.isEmpty());

    EXPECT_EQ(run(QStringLiteral("ax_click"), {{"name", ""}}),
              AgentToolExecutionResult::text("id", "Missing 'name'.", true));
    // The name equals the password field's value. Finding a match would let a caller test guesses
    // at the password, so the search must not look at that value.
    EXPECT_EQ(run(QStringLiteral("ax_click"), {{"name", "hunter2"}}).textContent,
              QStringLiteral("Could not find element 'hunter2'. Try get_ui to see available elements, or use computer "
                             "left_click with coordinates."));
}

TEST_F(AccessibilityToolsTest, AXTypePrefersTextFieldsAndPastesOnlyIntoAFocusedField)
{
    EXPECT_EQ(run(QStringLiteral("ax_type"), {{"field_name", "Search"}, {"text", "hello"}}),
              AgentToolExecutionResult::text("id", "Set 'Search' to \"hello\".", false));
    // Focus comes before the text. Button and field share a title, so this log cannot tell which
    // was used; the next step can.
    EXPECT_EQ(applications->log->actions,
              QStringList({QStringLiteral("focus Search"), QStringLiteral("set Search hello")}));

    FakeNode& field = applications->apps[0].second.children[2];
    // Only the field refuses text. Had the button been chosen, setting the text would have
    // succeeded and no paste would follow.
    field.takesText = false;
    // Ten characters over the 60 that the message echoes. The message is shortened, but the paste
    // must carry all 70.
    const QString longText(70, QLatin1Char('x'));
    EXPECT_EQ(run(QStringLiteral("ax_type"), {{"field_name", "search"}, {"text", longText}}).textContent,
              QStringLiteral("Typed into 'search': \"") + QString(60, QLatin1Char('x'))
                  + QStringLiteral("\u2026\" (via paste fallback)."));
    EXPECT_EQ(input->posted, QStringList({QStringLiteral("paste ") + longText}));

    input->works = false;
    EXPECT_TRUE(run(QStringLiteral("ax_type"), {{"field_name", "search"}, {"text", "a"}}).isError);

    input->posted.clear();
    field.takesFocus = false;
    // Input works again, so the error below can only come from the refused focus. Without focus a
    // paste would land in whatever else has it, hence nothing may be posted.
    input->works = true;
    const AgentToolExecutionResult unfocused =
        run(QStringLiteral("ax_type"), {{"field_name", "search"}, {"text", "a"}});
    EXPECT_TRUE(unfocused.isError);
    EXPECT_TRUE(input->posted.isEmpty());

    EXPECT_EQ(run(QStringLiteral("ax_type"), {{"field_name", "search"}}),
              AgentToolExecutionResult::text("id", "Missing 'field_name' or 'text'.", true));
    // Empty text is a valid request and differs from an absent one. The field still refuses focus
    // here, so the check is on the wording and not on success.
    EXPECT_FALSE(
        run(QStringLiteral("ax_type"), {{"field_name", "search"}, {"text", ""}}).textContent.startsWith("Missing"));
}

TEST_F(AccessibilityToolsTest, AXTypeLetsTheFieldTakeFocusBeforeSettingItsText)
{
    std::vector<std::chrono::milliseconds> times;
    // Reads the fake clock at the moment of each action; that clock moves on only while the tool
    // waits on it, so the gap between two entries is the tool's own pause.
    applications->log->onAction = [&] { times.push_back(clock.monotonic()); };
    ASSERT_FALSE(run(QStringLiteral("ax_type"), {{"field_name", "search"}, {"text", "hello"}}).isError);
    EXPECT_EQ(applications->log->actions,
              QStringList({QStringLiteral("focus Search"), QStringLiteral("set Search hello")}));
    // One entry for the focus and one for the text. It must be an assertion that ends the test, as
    // the next line indexes both.
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], 50ms);
}

// The 60-character limit counts what a reader sees as one character, so a cut must not split a
// surrogate pair or part a letter from its accent.
TEST_F(AccessibilityToolsTest, EchoedTextsCountCharactersAndKeepTheModelsPercentSigns)
{
    // 61 characters that are each two UTF-16 units, or a letter and a combining accent.
    const struct {
        QString text;
        QString preview;
    } previews[] = {
        {QString::fromUtf8("\U0001F600").repeated(61),
         QString::fromUtf8("\U0001F600").repeated(60) + QStringLiteral("\u2026")},
        {QStringLiteral("e\u0301").repeated(61), QStringLiteral("e\u0301").repeated(60) + QStringLiteral("\u2026")},
        {QString::fromUtf8("\U0001F600").repeated(40), QString::fromUtf8("\U0001F600").repeated(40)},
    };
    for (const auto& c : previews)
        EXPECT_EQ(run(QStringLiteral("ax_type"), {{"field_name", "search"}, {"text", c.text}}).textContent,
                  QStringLiteral("Set 'search' to \"") + c.preview + QStringLiteral("\"."));

    FakeNode& play = applications->apps[1].second.children[0];
    // Matches the name "%1" used below. If the message were filled by chained arg() calls, the
    // inserted "%1" would be taken as the next placeholder and replaced by 680.
    play.title = QStringLiteral("Play %1 now");
    // Forces the click path, whose message has numbers to fill in after the name.
    play.pressFailure = QStringLiteral("it has no actions");
    EXPECT_EQ(run(QStringLiteral("ax_click"), {{"name", "%1"}, {"app", "player"}}),
              AgentToolExecutionResult::text("id", "Clicked '%1' at (680, 515).", false));
}

} // namespace
