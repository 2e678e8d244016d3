/*
 * Drives get_ui, ax_click and ax_type against a fixture program in another process, so names,
 * presses and text have to cross the accessibility bus. SetUp enables the bus, starts the fixture
 * and waits until it is listed there. The test then calls the tools through run and compares their
 * answers with what the fixture itself reports about the press and the text.
 */
#include "platform/atspi/AccessibilityBus.h"
#include "platform/atspi/AtspiUiApplications.h"
#include "platform/x11/XTestInputPoster.h"
#include "support/FixtureProcess.h"
#include "support/TestDesktop.h"
#include "tools/AccessibilityUiTools.h"
#include "tools/DesktopScreenInputTools.h"

#include "ScreenInputTestSupport.h"

#include <optional>

using namespace kolvi;

namespace {

// The tools as the program builds them, against a window of another process on the accessibility bus.
class AccessibilityToolsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        KOLVI_REQUIRE(Accessibility);
        ASSERT_TRUE(AccessibilityBus::setEnabled(true));
        fixture.emplace(QStringLiteral(KOLVI_FOCUS_FIXTURE));
        // A failed assertion in SetUp keeps the test body from running, so the body may rely on a
        // fixture that has reported ready.
        ASSERT_TRUE(fixture->answer().startsWith(QStringLiteral("ready ")));
        // The window shows before the toolkit has put the application on the accessibility bus.
        AtspiUiApplications bus;
        // Looks the application up anew on each turn of the event loop and gives up after 10
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const UiApplications::Application& application : bus.running()) {
                    if (application.name.contains(QStringLiteral("focus_fixture")))
                        return true;
                }
                return false;
            },
            10000));
    }

    // Any name other than get_ui and ax_click ends up in ax_type, so a misspelt tool name runs
    // that one.
    AgentToolExecutionResult run(const QString& tool, const QJsonObject& input)
    {
        const QString id = QStringLiteral("call-1");
        if (tool == QLatin1StringView("get_ui"))
            return test::drive(clock, tools.executeGetUI(id, input, session));
        if (tool == QLatin1StringView("ax_click"))
            return test::drive(clock, tools.executeAXClick(id, input));
        return test::drive(clock, tools.executeAXType(id, input));
    }

    // Members are built in the order they are declared: the clock has to precede input and tools,
    // which both take it, and input has to precede tools.
    test::FakeClock clock;
    std::shared_ptr<DesktopScreenInputTools> input =
        std::make_shared<DesktopScreenInputTools>(std::make_shared<XTestInputPoster>(), DesktopScreenInputTools::Capture(),
                                                  DesktopScreenInputTools::ClipboardWriter(), clock);
    AccessibilityUiTools tools{std::make_shared<AtspiUiApplications>(), input, clock};
    std::shared_ptr<AgentToolSession> session = std::make_shared<AgentToolSession>();
    // Empty until SetUp, because the process may start only after the requirements are checked and
    // the bus is enabled.
    std::optional<test::FixtureProcess> fixture;
};

} // namespace

TEST_F(AccessibilityToolsOnDisplay, ListsPressesAndFillsTheElementsOfAnotherApplication)
{
    const QJsonObject app{{"app", "focus_fixture"}};
    const AgentToolExecutionResult listing = run(QStringLiteral("get_ui"), app);
    ASSERT_FALSE(listing.isError) << listing.textContent.toStdString();
    EXPECT_TRUE(listing.textContent.contains(QStringLiteral("\"Save\" at ("))) << listing.textContent.toStdString();
    EXPECT_FALSE(listing.textContent.contains(QStringLiteral("hunter2"))) << "a password is never read";

    QJsonObject click = app;
    // Asked for in lower case although the listing shows "Save": the match ignores case, and the
    // answer repeats the spelling of the call.
    click.insert(QStringLiteral("name"), QStringLiteral("save"));
    EXPECT_EQ(run(QStringLiteral("ax_click"), click).textContent, QStringLiteral("Clicked 'save' via AXPress."));
    // Comparing the whole list also catches a second press, which would add another line.
    EXPECT_EQ(fixture->linesStartingWith(QStringLiteral("pressed")), QStringList{QStringLiteral("pressed save")});

    QJsonObject type = app;
    type.insert(QStringLiteral("field_name"), QStringLiteral("search"));
    type.insert(QStringLiteral("text"), QStringLiteral("quarterly report"));
    EXPECT_EQ(run(QStringLiteral("ax_type"), type).textContent, QStringLiteral("Set 'search' to \"quarterly report\"."));
    // Read back from the fixture, so the tool's own report of success isn't the only evidence.
    EXPECT_EQ(fixture->answer(QStringLiteral("text search")), QStringLiteral("text search quarterly report"));
}
