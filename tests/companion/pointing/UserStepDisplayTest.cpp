/*
 * Runs a click step against a live X display, with real posted clicks and real click monitors
 * around a fake agent session. The test sets the agent's pending request and hands it to the
 * guide, which starts watching for clicks. A click far from the target is logged and leaves the
 * step waiting, while one near it ends the watch and, after a delay on the fake clock, resumes the
 * agent. Clicks arrive in real time and must be waited for, but the delay passes when the test
 * advances the clock.
 */
#include "companion/FakeAgentSession.h"
#include "companion/FakePointing.h"
#include "companion/FakeSpeechParts.h"
#include "companion/pointing/PointerTour.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "companion/pointing/UserStepGuide.h"
#include "companion/state/VoiceStateWatchdog.h"
#include "core/YorbDebugLog.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/XInputClickMonitor.h"
#include "platform/x11/XTestInputPoster.h"
#include "support/FakeClock.h"
#include "support/TestDesktop.h"

#include <QCursor>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kolvi {
namespace {

using namespace std::chrono_literals;

// A click step on the real display: the session's own clicks, seen through the input extension,
// end the wait of an agent played by the test. No capture: the request's pixels are points of the
// screen under the pointer.
class UserStepOnDisplay : public testing::Test {
protected:
    UserStepOnDisplay()
    {
        // Plays the agent's side of a resume: the request is cleared first, and then the guide is
        // told that nothing is pending.
        agent.onResumed = [this] {
            pending.reset();
            guide.handleUserStepRequest(std::nullopt);
        };
    }

    QString logText()
    {
        // Flushed first so that lines just logged are in the file. If the file cannot be opened
        // the text is empty, and a caller that polls simply tries again.
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Clicks the left button at a root-window position and waits until the step has seen it.
    void clickAt(QPoint point, const std::function<bool()>& seen)
    {
        ASSERT_TRUE(poster.pressButton(InputEventPoster::Button::left, true, point));
        ASSERT_TRUE(poster.pressButton(InputEventPoster::Button::left, false, point));
        ASSERT_TRUE(QTest::qWaitFor(seen, 5000));
    }

    test::FakeClock clock;
    QTemporaryDir folder;
    YorbDebugLog log{folder.path(), clock};
    XTestInputPoster poster;
    PointerTour tour{std::make_unique<XInputClickMonitor>()};
    ScreenAnnotationPublisher annotations{clock};
    VoiceStateWatchdog watchdog{clock};
    TurnContext turnContext;
    QStringList agentCalls;
    test::FakeAgentSession agent{agentCalls};
    // These two refer to the agent's own fields, so the agent has to be declared above them.
    std::optional<UserClickRequest>& pending = agent.pending;
    QList<UserStepResumeOutcome>& resumed = agent.resumed;
    test::VoiceStateRecord voice{clock, CompanionVoiceState::processing};
    test::RecordingPointing pointing;
    UserStepGuide guide{UserStepGuide::Collaborators{
                            .clock = clock,
                            .log = log,
                            .pointer = tour,
                            .annotations = annotations,
                            .watchdog = watchdog,
                            .pointerLocation = &GlobalCoordinates::pointerLocation,
                            .screenFrames = &GlobalCoordinates::screenFrames,
                            .context = turnContext,
                            .agent = agent,
                            .voice = voice.voice,
                            .pointing = pointing,
                        },
                        std::make_unique<XInputClickMonitor>()};
};

TEST_F(UserStepOnDisplay, AClickNearTheTargetResumesTheAgentAndOneFarAwayDoesNot)
{
    KOLVI_REQUIRE(Display);
    // The pointer rests on the primary screen, whose top-left corner is the root window's origin.
    ASSERT_TRUE(poster.movePointer(QPoint(100, 100)));
    // The move is carried out by the X server, so its effect has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(100, 100); }, 5000));
    UserClickRequest request;
    request.x = 500;
    request.y = 400;
    request.label = QStringLiteral("Click here");
    pending = request;
    guide.handleUserStepRequest(request);
    ASSERT_TRUE(guide.isAgentClickMonitorActive());

    // 200 points to the right of the target at (500, 400), which is too far to count. The log line
    // is the sign that the click was seen and turned down.
    clickAt(QPoint(700, 400), [this] {
        return logText().contains(QStringLiteral("ignored click away from target — step stays pending"));
    });
    // Gives a wrongly scheduled resume time to show itself.
    clock.advance(1s);
    EXPECT_TRUE(resumed.isEmpty());
    EXPECT_TRUE(guide.isAgentClickMonitorActive());

    // 20 points right and 10 down, about 22 from the target, which is near enough. The monitor
    // goes first, and the resume follows once resumeDelay has passed.
    clickAt(QPoint(520, 410), [this] { return !guide.isAgentClickMonitorActive(); });
    clock.advance(UserStepGuide::resumeDelay);
    EXPECT_EQ(resumed, QList<UserStepResumeOutcome>({{UserStepResumeOutcome::clicked, {}}}));
    EXPECT_FALSE(tour.pointingTarget());
}

} // namespace
} // namespace kolvi
