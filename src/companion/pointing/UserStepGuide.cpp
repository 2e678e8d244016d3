/*
 * Leads the user through a step the agent asks for and tells the agent when it is done. A request
 * shows a drag or a pointed-at target and sets the voice state to awaitingUserStep; an empty
 * request ends the step and clears the screen. The watcher reports the user's action to
 * resumeUserStep, which answers the agent after a delay. The watchdog is cancelled when a step
 * begins and armed again once the wait is over. m_currentStep, 0 when no step is open, ties a
 * delayed answer to its own step.
 */
#include "companion/pointing/UserStepGuide.h"

#include "agent/AgentSession.h"
#include "companion/pointing/PointerTour.h"
#include "companion/pointing/Pointing.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "companion/pointing/UserStepMarks.h"
#include "companion/pointing/UserStepWatcher.h"
#include "companion/state/VoiceState.h"
#include "companion/state/VoiceStateWatchdog.h"
#include "core/YorbDebugLog.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/GlobalClickMonitor.h"

#include <cmath>

namespace kolvi {

namespace {

// A whole number as the step's log lines print it; what no 64-bit integer holds prints as it is.
QString whole(double value, double wholeValue)
{
    // The range is checked before the cast, since casting a double that qint64 cannot hold is
    // undefined. The value 12.7 prints as 12 through truncated and as 13 through rounded.
    return std::isfinite(wholeValue) && std::abs(wholeValue) < 9.0e15 ? QString::number(qint64(wholeValue))
                                                                      : QString::number(value);
}

QString truncated(double value)
{
    return whole(value, std::trunc(value));
}

QString rounded(double value)
{
    return whole(value, std::round(value));
}

// A width or height of 1 or less counts as not given.
std::optional<QSizeF> givenSize(const UserClickRequest& request)
{
    // Both sides must be above 1: a size of 200×1 counts as none. A drag then takes its default
    // size, and a pointing step gets no mark.
    if (!request.width || !request.height || *request.width <= 1 || *request.height <= 1)
        return std::nullopt;
    return QSizeF(*request.width, *request.height);
}

QString caption(const UserClickRequest& request)
{
    // Only a step that ends by speech gets the suffix; for the other wait modes the label stands
    // alone.
    return request.waitFor == UserStepWaitMode::userSaysContinue ? request.label + UserStepGuide::speechSuffix
                                                                 : request.label;
}

QString outcomeName(UserStepResumeOutcome::Kind outcome)
{
    switch (outcome) {
    case UserStepResumeOutcome::clicked:
        return QStringLiteral("clicked");
    case UserStepResumeOutcome::rightClicked:
        return QStringLiteral("right-clicked");
    case UserStepResumeOutcome::hovered:
        return QStringLiteral("hovered");
    case UserStepResumeOutcome::spoke:
        break;
    }
    return QStringLiteral("spoke");
}

} // namespace

UserStepGuide::UserStepGuide(Collaborators collaborators, std::unique_ptr<GlobalClickMonitor> monitor, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    // Built from the stored collaborators, because the parameter has been moved from. The
    // callbacks capture this, which fits a watcher owned by the guide.
    m_watcher = std::make_unique<UserStepWatcher>(
        UserStepWatcher::Collaborators{
            .clock = m_collaborators.clock,
            .pointerLocation = m_collaborators.pointerLocation,
            .stepDone = [this](UserStepResumeOutcome::Kind outcome) { resumeUserStep(outcome); },
            .clickAway =
                [this] {
                    m_collaborators.log.log(YorbDebugLog::Category::info,
                                            QStringLiteral("ignored click away from target — step stays pending"));
                },
        },
        std::move(monitor));
}

UserStepGuide::~UserStepGuide() = default;

void UserStepGuide::handleUserStepRequest(const std::optional<UserClickRequest>& request)
{
    if (!request) {
        // From here on, a resume still waiting in the clock no longer matches its step and does
        // nothing.
        m_currentStep = 0;
        stopAgentClickMonitor();
        m_collaborators.pointer.clearDetectedElement();
        m_collaborators.annotations.clearScreenAnnotations();
        // If the voice has moved on to another phase, that phase is kept and the watchdog is not
        // touched.
        if (m_collaborators.voice.state() == CompanionVoiceState::awaitingUserStep) {
            m_collaborators.voice.setState(CompanionVoiceState::processing);
            m_collaborators.watchdog.arm();
        }
        return;
    }
    // m_stepCount is not set back when a step ends: after step 3 comes 4, so a late resume for 3
    // cannot fit a newer step.
    m_currentStep = ++m_stepCount;
    // A new step is watched at its own target, never at the one before it.
    stopAgentClickMonitor();
    // However long the user takes, the turn is not stuck.
    m_collaborators.watchdog.cancel();
    m_collaborators.log.log(YorbDebugLog::Category::info, QStringLiteral("watchdog paused (waiting for user click)"));
    // A copy, so the whole step is placed against one capture even if the context gets a newer
    // one.
    const std::optional<CompanionScreenCapture> capture = m_collaborators.context.lastCursorScreenCapture;
    Scale scale;
    if (capture) {
        scale = {double(capture->displayWidthInPoints) / capture->screenshotWidthInPixels,
                 double(capture->displayHeightInPoints) / capture->screenshotHeightInPixels};
    }
    // Without the screen it was given for, a drag is shown as a pointing step at its grab point.
    if (request->toX && request->toY && capture)
        showDrag(*request, *capture, scale);
    else
        showPointingStep(*request, capture, scale);
}

// Shared by both kinds of step, and called before their target or marks are published, so the
// overlay has been asked to show by then.
void UserStepGuide::enterStep()
{
    m_collaborators.pointing.showOverlay();
    m_collaborators.voice.setState(CompanionVoiceState::awaitingUserStep);
}

void UserStepGuide::showDrag(const UserClickRequest& request, const CompanionScreenCapture& capture, Scale scale)
{
    enterStep();
    // Points local to the captured screen, as marks need them: 400,300 at a scale of 0.5 becomes
    // 200,150.
    const QPointF source(request.x * scale.sx, request.y * scale.sy);
    const QPointF destination(*request.toX * scale.sx, *request.toY * scale.sy);
    QSizeF halfSize = UserStepMarks::defaultDragHalfSize;
    // A given size is in screenshot pixels and is scaled and halved: 120×40 at 0.5 gives 30×10.
    // The default is used as it stands.
    if (const std::optional<QSizeF> size = givenSize(request))
        halfSize = QSizeF(size->width() * scale.sx / 2, size->height() * scale.sy / 2);
    const QRectF sourceRect = UserStepMarks::markRect(source, halfSize);
    const ScreenAnnotation sourceMark = UserStepMarks::mark(sourceRect, capture.displayFrame);
    // The caption is handed to the arrow alone; the mark at the source is made without one.
    const ScreenAnnotation arrow =
        UserStepMarks::dragArrow(sourceRect, destination, caption(request), capture.displayFrame);
    m_collaborators.log.log(YorbDebugLog::Category::coord,
                            QStringLiteral("DRAG mark source(") + truncated(request.x) + u',' + truncated(request.y)
                                + QStringLiteral(") → dest(") + truncated(*request.toX) + u',' + truncated(*request.toY)
                                + u')');
    m_collaborators.annotations.setScreenAnnotations({sourceMark, arrow});
    // A drag shows no pointer target, so no monitor is installed: it ends when the user says so.
    m_collaborators.pointer.clearDetectedElement();
    installAgentClickMonitor();
}

void UserStepGuide::showPointingStep(const UserClickRequest& request,
                                     const std::optional<CompanionScreenCapture>& capture, Scale scale)
{
    const std::optional<QRectF> frame = stepScreen(capture);
    if (!frame)
        return;
    const QPointF local(request.x * scale.sx, request.y * scale.sy);
    // The pointer takes global points, while the mark further down uses the local ones.
    const QPointF target = GlobalCoordinates::fromScreenLocal(*frame, local);
    m_collaborators.log.log(
        YorbDebugLog::Category::coord,
        QStringLiteral("request_user_step \"") + request.label + QStringLiteral("\": model(") + rounded(request.x)
            + u',' + rounded(request.y) + QStringLiteral(") ×(") + QString::number(scale.sx, 'f', 3) + u','
            + QString::number(scale.sy, 'f', 3) + QStringLiteral(") → global(") + rounded(target.x()) + u','
            + rounded(target.y()) + QStringLiteral(") on ") + rounded(frame->width()) + u'×' + rounded(frame->height())
            + QStringLiteral(" @origin(") + rounded(frame->x()) + u',' + rounded(frame->y()) + u')');
    enterStep();
    // Pointing this way starts no tour monitor. The step's clicks belong to m_watcher, which can
    // tell the target from the rest of the screen.
    m_collaborators.pointer.pointAt({target, *frame, caption(request)});
    const std::optional<QSizeF> size = givenSize(request);
    // The size is in pixels of the capture, so without a capture there is only the pointer and no
    // mark.
    if (capture && size) {
        const QSizeF halfSize(size->width() * scale.sx / 2, size->height() * scale.sy / 2);
        m_collaborators.annotations.setScreenAnnotations(
            {UserStepMarks::mark(UserStepMarks::markRect(local, halfSize), capture->displayFrame)});
    }
    // Has to come after pointAt, because the place to watch is read back from the pointer's
    // target.
    installAgentClickMonitor();
}

// Tries the captured screen, then the one under the pointer, then the first in the list. The
// result is empty only when there are no screens at all.
std::optional<QRectF> UserStepGuide::stepScreen(const std::optional<CompanionScreenCapture>& capture) const
{
    const QList<QRectF> frames = m_collaborators.screenFrames();
    // The captured frame counts only while a screen with exactly that frame exists; after a change
    // of arrangement the search goes on below.
    if (capture && frames.contains(capture->displayFrame))
        return capture->displayFrame;
    const QPointF pointer = m_collaborators.pointerLocation();
    for (const QRectF& frame : frames) {
        if (GlobalCoordinates::contains(frame, pointer))
            return frame;
    }
    return frames.isEmpty() ? std::nullopt : std::optional(frames.first());
}

void UserStepGuide::installAgentClickMonitor()
{
    // The wait mode comes from the agent's pending request and the place from the pointer. If
    // either is missing, nothing is watched.
    const std::optional<UserClickRequest> request = m_collaborators.agent.pendingUserClickRequest();
    const std::optional<PointingTarget> target = m_collaborators.pointer.pointingTarget();
    if (!request || !target)
        return;
    m_watcher->watch(request->waitFor, target->screenLocation);
}

void UserStepGuide::stopAgentClickMonitor()
{
    m_watcher->stop();
}

bool UserStepGuide::isAgentClickMonitorActive() const
{
    return m_watcher->isActive();
}

void UserStepGuide::resumeUserStep(UserStepResumeOutcome::Kind outcome)
{
    m_collaborators.log.log(YorbDebugLog::Category::info,
                            QStringLiteral("user ") + outcomeName(outcome) + QStringLiteral(" → resume"));
    // Stopped before the delay begins, so a second click during it does not report the same step
    // again.
    stopAgentClickMonitor();
    // The user's part is over and the turn is timed again, the delay included.
    m_collaborators.watchdog.arm();
    const quint64 step = m_currentStep;
    // If step 4 is done and step 5 arrives during the delay, 4 no longer equals m_currentStep and
    // the answer is dropped. The test for 0 covers a call made while no step was open, where 0
    // would otherwise match 0.
    m_delayedResume = m_collaborators.clock.schedule(resumeDelay, this, [this, step, outcome] {
        // The step may have ended otherwise meanwhile, and another one may be waiting: that one
        // the user has not done yet.
        if (step != 0 && step == m_currentStep)
            m_collaborators.agent.resumeUserStep(UserStepResumeOutcome{outcome, {}});
    });
}

} // namespace kolvi
