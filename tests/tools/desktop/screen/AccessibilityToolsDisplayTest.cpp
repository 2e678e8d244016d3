#include "platform/atspi/AccessibilityBus.h"
#include "platform/atspi/AccessibilityThread.h"
#include "platform/atspi/client/AtspiFocusedElementFinder.h"
#include "platform/atspi/client/AtspiUiApplications.h"
#include "platform/x11/XTestInputPoster.h"
#include "support/FixtureProcess.h"
#include "support/TestDesktop.h"
#include "tools/desktop/screen/AccessibilityUiTools.h"
#include "tools/desktop/screen/DesktopScreenInputTools.h"

#include "ScreenInputTestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

#include <glib.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <set>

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
        ASSERT_TRUE(fixture->answer().startsWith(QStringLiteral("ready ")));
        // The window shows before the toolkit has put the application on the accessibility bus. Asked
        // through the tools, on the accessibility thread: libatspi is used on one thread only.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !run(QStringLiteral("get_ui"), {{"app", "focus_fixture"}}).isError;
            },
            10000));
    }

    AgentToolExecutionResult run(const QString& tool, const QJsonObject& input)
    {
        const QString id = QStringLiteral("call-1");
        if (tool == QLatin1StringView("get_ui"))
            return test::drive(clock, tools.executeGetUI(id, input, session));
        if (tool == QLatin1StringView("ax_click"))
            return test::drive(clock, tools.executeAXClick(id, input));
        return test::drive(clock, tools.executeAXType(id, input));
    }

    test::FakeClock clock;
    std::shared_ptr<DesktopScreenInputTools> input =
        std::make_shared<DesktopScreenInputTools>(clock, std::make_shared<XTestInputPoster>());
    AccessibilityUiTools tools{std::make_shared<AtspiUiApplications>(), input, clock};
    std::shared_ptr<AgentToolSession> session = std::make_shared<AgentToolSession>();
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
    click.insert(QStringLiteral("name"), QStringLiteral("save"));
    EXPECT_EQ(run(QStringLiteral("ax_click"), click).textContent, QStringLiteral("Clicked 'save' via AXPress."));
    EXPECT_EQ(fixture->linesStartingWith(QStringLiteral("pressed")), QStringList{QStringLiteral("pressed save")});

    QJsonObject type = app;
    type.insert(QStringLiteral("field_name"), QStringLiteral("search"));
    type.insert(QStringLiteral("text"), QStringLiteral("quarterly report"));
    EXPECT_EQ(run(QStringLiteral("ax_type"), type).textContent,
              QStringLiteral("Set 'search' to \"quarterly report\"."));
    EXPECT_EQ(fixture->answer(QStringLiteral("text search")), QStringLiteral("text search quarterly report"));
}

namespace {

// The tools as the program builds them (real clock, real caps) against a GTK 3 dialog: GTK serves
// its tree otherwise than Qt does, and the calls come one after another at once, as a model's
// batch of tool calls does.
class AccessibilityToolsOnGtkDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        KOLVI_REQUIRE(Accessibility);
        ASSERT_TRUE(AccessibilityBus::setEnabled(true));
        dialog.emplace(QStringLiteral(KOLVI_GTK_DIALOG));
        const QString ready = dialog->answer();
        ASSERT_TRUE(ready.startsWith(QStringLiteral("ready "))) << dialog->lines().join('\n').toStdString();
        dialogProcess = ready.section(QLatin1Char(' '), 1).toLongLong();
    }

    // What the dictation's focus probe reads on the same thread: the role of the focused element
    // in the dialog, empty when none was found.
    std::pair<QString, std::chrono::milliseconds> focusedRole()
    {
        QElapsedTimer timer;
        timer.start();
        QFuture<QString> lookup = AccessibilityThread::run([this] {
            AtspiFocusedElementFinder finder([pid = dialogProcess] { return std::optional<long long>(pid); },
                                             Clock::system());
            const FocusedElementFinder::Lookup found = finder.focusedElement();
            return found.element ? found.element->role().value_or(QString()) : QString();
        });
        QEventLoop loop;
        QFutureWatcher<QString> watcher;
        QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(lookup);
        if (!lookup.isFinished())
            loop.exec();
        return {lookup.result(), std::chrono::milliseconds(timer.elapsed())};
    }

    struct Answer {
        AgentToolExecutionResult result;
        std::chrono::milliseconds took;
    };

    Answer run(QCoro::Task<AgentToolExecutionResult> task)
    {
        QElapsedTimer timer;
        timer.start();
        std::optional<AgentToolExecutionResult> result;
        // The program's event loop, which sleeps until something comes: a loop that polls now and
        // then would hide a race with the accessibility thread.
        QEventLoop loop;
        auto runner = [](QCoro::Task<AgentToolExecutionResult> inner, std::optional<AgentToolExecutionResult>& out,
                         QEventLoop& done) -> QCoro::Task<void> {
            out.emplace(co_await std::move(inner));
            done.quit();
        }(std::move(task), result, loop);
        // Far past any cap: a call that never ends shows as one, not as a hung test.
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        if (!result)
            loop.exec();
        return {result.value_or(AgentToolExecutionResult{{}, QStringLiteral("never answered"), {}, true}),
                std::chrono::milliseconds(timer.elapsed())};
    }

    // Whether the dialog came on the accessibility bus (after it shows) within a while; a user would retry.
    bool listedInTime(const QString& app)
    {
        return QTest::qWaitFor(
            [&] {
                return run(tools.executeGetUI(QStringLiteral("wait"), {{"app", app}}, session))
                    .result.textContent.contains(QStringLiteral("\"OK\""));
            },
            10'000);
    }

    const UiTreeWalk::Limits limits;
    AccessibilityUiTools tools{std::make_shared<AtspiUiApplications>(), nullptr, Clock::system(), limits};
    std::shared_ptr<AgentToolSession> session = std::make_shared<AgentToolSession>();
    std::optional<test::FixtureProcess> dialog;
    long long dialogProcess = 0;
};

} // namespace

TEST_F(AccessibilityToolsOnGtkDialog, CallsInARowEachAnswerWithinTheCaps)
{
    const QString app = QStringLiteral("gtk_entry_dialog");
    ASSERT_TRUE(listedInTime(app));
    // Each answer comes within the walk's cap and the pause after it, with time to spare for a
    // loaded machine; a stalled bus call took three times as long.
    const auto cap = limits.maxTime + std::chrono::seconds(1);
    constexpr int rounds = 34;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QString typed = QStringLiteral("name %1").arg(round);
        const Answer answers[] = {
            run(tools.executeGetUI(QStringLiteral("ui"), {{"app", app}}, session)),
            run(tools.executeAXType(QStringLiteral("type"),
                                    {{"app", app}, {"field_name", "your name"}, {"text", typed}})),
            run(tools.executeAXClick(QStringLiteral("click"), {{"app", app}, {"name", "OK"}})),
        };
        for (const Answer& answer : answers) {
            EXPECT_LE(answer.took, cap) << answer.result.textContent.toStdString();
            EXPECT_FALSE(answer.result.isError) << answer.result.textContent.toStdString();
        }
        const QString& listing = answers[0].result.textContent;
        for (const char* element :
             {"[StaticText] \"Enter your name:\"", "[TextField] \"", "[Button] \"Cancel\"", "[Button] \"OK\""})
            EXPECT_TRUE(listing.contains(QLatin1String(element))) << element << " missing in " << listing.toStdString();
        EXPECT_FALSE(listing.contains(QStringLiteral("The walk stopped"))) << listing.toStdString();
        EXPECT_EQ(answers[1].result.textContent.toStdString(), "Set 'your name' to \"" + typed.toStdString() + "\".");
        EXPECT_EQ(answers[2].result.textContent.toStdString(), "Clicked 'OK' via AXPress.");
        const auto [role, took] = focusedRole();
        EXPECT_LE(took, FocusSearch::Limits{}.maxTime + std::chrono::seconds(1));
        EXPECT_EQ(role.toStdString(), AccessibleElement::textFieldRole.toStdString()) << "the entry took the focus";
        if (HasFailure())
            break;
    }
    EXPECT_EQ(dialog->linesStartingWith(QStringLiteral("pressed OK"), rounds).size(), rounds);
    EXPECT_EQ(dialog->answer(QStringLiteral("text")).toStdString(), "text name " + std::to_string(rounds - 1));
}

namespace {

// Records the processes at the other end of the sockets the GUI thread's event loop waits on, for as
// long as it lives.
class EventLoopPeers {
public:
    EventLoopPeers() { g_main_context_set_poll_func(g_main_context_default(), &poll); }
    ~EventLoopPeers() { g_main_context_set_poll_func(g_main_context_default(), nullptr); }
    EventLoopPeers(const EventLoopPeers&) = delete;
    EventLoopPeers& operator=(const EventLoopPeers&) = delete;

    // Whether the loop waited at all, and whether it waited on a socket to process.
    bool waited() const { return s_waits > 0; }
    bool waitedOn(long long process) const { return s_peers.contains(process); }

private:
    static gint poll(GPollFD* fds, guint count, gint timeout)
    {
        ++s_waits;
        for (guint i = 0; i < count; ++i) {
            ucred peer{};
            socklen_t size = sizeof peer;
            if (::getsockopt(fds[i].fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
                s_peers.insert(peer.pid);
        }
        return g_poll(fds, count, timeout);
    }

    static inline long long s_waits = 0;
    static inline std::set<long long> s_peers;
};

} // namespace

// libatspi opens a connection of its own to a GTK application. Served by the GUI thread's loop, its
// messages would be handled on that thread while the accessibility thread works on the same objects.
TEST_F(AccessibilityToolsOnGtkDialog, TheProgramsEventLoopNeverServesTheConnectionToTheApplication)
{
    const QString app = QStringLiteral("gtk_entry_dialog");
    const EventLoopPeers peers;
    ASSERT_TRUE(listedInTime(app));
    EXPECT_FALSE(run(tools.executeAXClick(QStringLiteral("click"), {{"app", app}, {"name", "OK"}})).result.isError);
    ASSERT_TRUE(peers.waited()) << "the loop runs GLib's default context";
    EXPECT_FALSE(peers.waitedOn(dialogProcess));
}

TEST_F(AccessibilityToolsOnGtkDialog, AnApplicationThatDoesNotAnswerDoesNotHoldUpCallsToAnother)
{
    test::FixtureProcess stuck{QStringLiteral(KOLVI_FOCUS_FIXTURE)};
    const QString ready = stuck.answer();
    ASSERT_TRUE(ready.startsWith(QStringLiteral("ready ")));
    const QString app = QStringLiteral("gtk_entry_dialog");
    // Both on the bus, then one stops answering (as a hung application does) just after it came.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString listing =
                run(tools.executeGetUI(QStringLiteral("wait"), {{"app", "focus_fixture"}}, session)).result.textContent;
            return listing.contains(QStringLiteral("\"Save\""))
                && !run(tools.executeGetUI(QStringLiteral("wait"), {{"app", app}}, session)).result.isError;
        },
        10'000));
    const pid_t stuckProcess = ready.section(QLatin1Char(' '), 1).toInt();
    ASSERT_EQ(::kill(stuckProcess, SIGSTOP), 0);
    const auto cap = limits.maxTime + std::chrono::seconds(1);
    const Answer answers[] = {
        run(tools.executeGetUI(QStringLiteral("ui"), {{"app", app}}, session)),
        run(tools.executeAXType(QStringLiteral("type"), {{"app", app}, {"field_name", "your name"}, {"text", "Ada"}})),
        run(tools.executeAXClick(QStringLiteral("click"), {{"app", app}, {"name", "OK"}})),
    };
    ::kill(stuckProcess, SIGCONT);
    for (const Answer& answer : answers) {
        EXPECT_LE(answer.took, cap) << answer.result.textContent.toStdString();
        EXPECT_FALSE(answer.result.isError) << answer.result.textContent.toStdString();
    }
}
