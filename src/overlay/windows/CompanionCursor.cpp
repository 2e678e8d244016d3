/*
 * Decides where one screen's cursor is and what its bubble and ring show, as a state machine of
 * following, navigating and pointing. A new target on this screen starts a flight, which ends in
 * beginPointing(); from there clock callbacks type the label, wait, fade it and finish the stop.
 * finishStop() then either advances the tour or flies back to the mouse, after which following
 * resumes and the shared target is cleared. Callbacks of a stop that is over find that
 * isCurrentStop() fails and do nothing. changed() tells the view to read the new values.
 */
#include "overlay/windows/CompanionCursor.h"

#include "core/YorbDebugLog.h"
#include "overlay/windows/CursorOverlayState.h"
#include "platform/GraphemeText.h"
#include "platform/LogText.h"

#include <QLineF>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace kolvi {

namespace {

using Mode = CompanionCursor::PoclaNavigationMode;

QString whole(double value)
{
    // Cuts off the fraction, so 1919.8 is logged as 1919.
    return QString::number(qint64(value));
}

} // namespace

CompanionCursor::CompanionCursor(const QRectF& screenFrame, CursorOverlayState& state, Clock& clock,
                                 PointerSource pointer, YorbDebugLog* log, QObject* parent)
    : QObject(parent)
    , m_screenFrame(screenFrame)
    , m_placement(screenFrame)
    , m_state(state)
    , m_clock(clock)
    , m_log(log)
    , m_pointer(std::move(pointer))
{
    connect(&m_state, &CursorOverlayState::currentAudioPowerLevelChanged, this, &CompanionCursor::handleAudioLevel);
    connect(&m_state, &CursorOverlayState::voiceModeChanged, this, &CompanionCursor::handleVoiceMode);
    connect(&m_state, &CursorOverlayState::pointingTargetChanged, this, &CompanionCursor::handleTarget);
}

QPointF CompanionCursor::mouseLocal() const
{
    return m_placement.local(m_pointer());
}

void CompanionCursor::appear()
{
    // One reading of the pointer serves both the screen check and the position, so the two can't
    // disagree.
    const QPointF mouse = m_pointer();
    m_isCursorOnThisScreen = m_placement.isUnderMouse(mouse);
    // Placed beside the mouse as it is; the first tick keeps it inside the screen.
    m_cursorPosition = m_placement.local(mouse) + CursorPlacement::followOffset;
    // Where moves are reported, a single follow() is scheduled and pointerMoved() asks for the
    // later ones; otherwise the pointer is polled at a fixed interval.
    if (m_motionReported)
        scheduleFollow();
    else
        m_timer = m_clock.repeat(followInterval, this, [this] { follow(); });
    // Raised after the position is set, because the view places the dot without animation the
    // first time it sees an opacity above zero.
    m_cursorOpacity = 1;
    emit changed();
}

void CompanionCursor::pointerMoved()
{
    // Moves that arrive while a follow() is waiting need no timer of their own: it reads the
    // pointer when it runs and so gets the latest place. A burst of moves costs one update per
    // interval.
    if (m_motionReported && !m_timer.isActive())
        scheduleFollow();
}

void CompanionCursor::scheduleFollow()
{
    m_timer = m_clock.schedule(followInterval, this, [this] { follow(); });
}

bool CompanionCursor::shouldShowCursor() const
{
    // In flight or at a stop the cursor shows wherever the mouse is. While following it hides as
    // long as a target stands, and otherwise shows on the mouse's screen alone.
    if (m_mode != Mode::followingCursor)
        return true;
    if (m_state.pointingTarget())
        return false;
    return m_isCursorOnThisScreen;
}

void CompanionCursor::follow()
{
    const QPointF mouse = m_pointer();
    const bool onScreen = m_placement.isUnderMouse(mouse);
    // Crossing to or from this screen counts as a change even if the position stays equal, since
    // it decides whether the cursor shows.
    bool moved = onScreen != m_isCursorOnThisScreen;
    m_isCursorOnThisScreen = onScreen;
    // Only the flight home can be cut short; on the way to a target or at a stop the mouse has no
    // effect on the position. The distance is taken from where the mouse was when the flight
    // began, so a slow drift adds up too.
    if (m_mode == Mode::navigatingToTarget && m_isReturningToCursor) {
        // The user moved on: the dot jumps back to the mouse at the next tick.
        if (QLineF(m_placement.local(mouse), m_cursorPositionWhenNavigationStarted).length() > returnCutDistance)
            resumeFollowing();
    } else if (m_mode == Mode::followingCursor) {
        const QPointF position = m_placement.followPosition(mouse);
        moved = moved || position != m_cursorPosition;
        m_cursorPosition = position;
    }
    if (moved)
        emit changed();
}

void CompanionCursor::handleAudioLevel()
{
    // Without this a late level would lift the intensity again after handleVoiceMode() has set it
    // to zero.
    if (m_state.voiceMode() != CursorOverlayState::VoiceMode::listening)
        return;
    const double level = m_state.currentAudioPowerLevel();
    // The square root brings out quiet speech: a level of 0.12 gives sqrt(0.36) = 0.6, and from a
    // third upwards the target is 1. A negative level counts as zero before the root is taken.
    const double target = std::min(1.0, std::sqrt(std::max(3 * level, 0.0)));
    // Quick to rise, slow to fall.
    const double k = m_smoothedVoiceAudioIntensity < target ? 0.4 : 0.07;
    // Each reported level closes part of the distance: towards 1 the value goes from 0 to 0.4 and
    // then 0.64, while from 1 towards 0 it first drops to 0.93.
    m_smoothedVoiceAudioIntensity = target * k + (1 - k) * m_smoothedVoiceAudioIntensity;
    emit changed();
}

void CompanionCursor::handleVoiceMode()
{
    if (m_state.voiceMode() != CursorOverlayState::VoiceMode::listening)
        m_smoothedVoiceAudioIntensity = 0;
    emit changed();
}

void CompanionCursor::logInfo(const QString& text) const
{
    if (m_log)
        m_log->log(YorbDebugLog::Category::info, text);
}

void CompanionCursor::handleTarget()
{
    const std::optional<PointingTarget> target = m_state.pointingTarget();
    // A cleared target ends nothing here: the cursor's own return path ends a pointing.
    if (!target || target == m_lastTarget)
        return;
    m_lastTarget = target;
    // The views of all screens share one state, so each decides here whether the target is its
    // own.
    const bool match = m_placement.takesTarget(target->displayFrame);
    logInfo(QStringLiteral("overlay[") + whole(m_screenFrame.width()) + QChar(0x00D7) + whole(m_screenFrame.height())
            + QLatin1Char('@') + whole(m_screenFrame.x()) + QLatin1Char(',') + whole(m_screenFrame.y())
            + QStringLiteral("] detectedElement onChange → match=") + LogText::flag(match));
    if (match) {
        startNavigatingToElement(target->screenLocation);
    } else if (m_mode != Mode::followingCursor) {
        // The tour went on to another screen: this one goes back to trailing the mouse (hidden while
        // the target stands) rather than resting at the old stop or clearing the new target later.
        returnToFollowing();
    }
}

void CompanionCursor::startNavigatingToElement(QPointF globalTarget)
{
    logInfo(QStringLiteral("overlay[") + whole(m_screenFrame.width()) + QChar(0x00D7) + whole(m_screenFrame.height())
            + QStringLiteral("] startNavigatingToElement blockedByWelcome=false"));
    const QPointF destination = m_placement.pointingDestination(globalTarget);
    m_cursorPositionWhenNavigationStarted = mouseLocal();
    // Leaving the pointing mode also ends a stop that is still typing or waiting, as its next
    // callback checks the mode.
    m_mode = Mode::navigatingToTarget;
    m_isReturningToCursor = false;
    // The label of the stop before, perhaps of an earlier answer, goes with the dot.
    clearBubble();
    stopPulsingRing();
    flyCursor(destination, [this] {
        if (m_mode == Mode::navigatingToTarget)
            beginPointing();
    });
}

void CompanionCursor::flyCursor(QPointF destination, std::function<void()> completion)
{
    // The running flight has to stop before m_flight is replaced, because its callback reads that
    // member. The new one starts from the present position, so a change of target in mid-flight
    // causes no jump.
    m_navigationAnimationTimer.cancel();
    m_flight.emplace(m_cursorPosition, destination);
    m_flightFrame = 0;
    m_flightCompletion = std::move(completion);
    m_navigationAnimationTimer = m_clock.repeat(frameInterval, this, [this] {
        ++m_flightFrame;
        // With a frame count of 60, ticks 1 to 60 draw the flight and tick 61 lands, setting the
        // exact destination and the scale of 1.
        if (m_flightFrame <= m_flight->frameCount()) {
            m_cursorPosition = m_flight->positionAt(m_flightFrame);
            m_poclaFlightScale = m_flight->scaleAt(m_flightFrame);
            emit changed();
            return;
        }
        m_navigationAnimationTimer.cancel();
        m_cursorPosition = m_flight->destination();
        m_poclaFlightScale = 1;
        // Taken out of the member before anything else runs, since a receiver of changed() or the
        // completion itself may start another flight and overwrite it.
        const std::function<void()> done = std::move(m_flightCompletion);
        emit changed();
        done();
    });
}

void CompanionCursor::beginPointing()
{
    m_mode = Mode::pointingAtTarget;
    m_navigationBubbleText.clear();
    m_navigationBubbleOpacity = 1;
    m_navigationBubbleScale = 0.5;
    startPulsingRing();
    // The target is read again on arrival, as it may have been cleared during the flight; then, or
    // when it has no text, a random phrase is typed.
    const std::optional<PointingTarget> target = m_state.pointingTarget();
    const QString phrase = target && target->bubbleText
        ? *target->bubbleText
        : navigationPointerPhrases.at(QRandomGenerator::global()->bounded(int(navigationPointerPhrases.size())));
    // The new number shuts out callbacks left from an earlier stop, which the mode alone would let
    // through once the cursor is pointing again.
    ++m_pointingDwellGeneration;
    emit changed();
    typeNavigationBubble(phrase, 0, m_pointingDwellGeneration);
}

bool CompanionCursor::isCurrentStop(int generation) const
{
    return m_mode == Mode::pointingAtTarget && m_pointingDwellGeneration == generation;
}

void CompanionCursor::typeNavigationBubble(const QString& phrase, qsizetype index, int generation)
{
    if (!isCurrentStop(generation))
        return;
    // Typing a label of three letters shows 1, 2 and 3 of them at indexes 0 to 2 and ends at index
    // 3. An empty phrase ends at once and goes straight to the dwell.
    if (index >= GraphemeText::count(phrase)) {
        logInfo(QStringLiteral("overlay pointer label typed in full"));
        scheduleEndOfDwell(generation);
        return;
    }
    m_navigationBubbleText = GraphemeText::left(phrase, index + 1);
    if (index == 0)
        m_navigationBubbleScale = 1;
    emit changed();
    // The upper bound is exclusive, so a pause lasts 30 to 60 ms. One follows every letter, which
    // makes 0.6 to 1.2 seconds for a label of 20.
    const std::chrono::milliseconds pause(QRandomGenerator::global()->bounded(30, 61));
    m_stopStep = m_clock.schedule(
        pause, this, [this, phrase, index, generation] { typeNavigationBubble(phrase, index + 1, generation); });
}

void CompanionCursor::scheduleEndOfDwell(int generation)
{
    // Looked up when the typing ends; finishStop() asks again, because the steps may change during
    // the dwell.
    const auto dwell = m_state.hasPendingPointingSteps() ? tourStopDwell : lastStopDwell;
    m_stopStep = m_clock.schedule(dwell, this, [this, generation] { endStop(generation); });
}

void CompanionCursor::endStop(int generation)
{
    if (!isCurrentStop(generation))
        return;
    // The mode stays pointing until the pause is over, since the view paints the bubble in that
    // mode only and would otherwise cut off its fade.
    m_navigationBubbleOpacity = 0;
    stopPulsingRing();
    emit changed();
    m_stopStep = m_clock.schedule(stopFinishPause, this, [this, generation] { finishStop(generation); });
}

void CompanionCursor::finishStop(int generation)
{
    if (!isCurrentStop(generation))
        return;
    // With steps left the cursor rests here until handleTarget() brings the next target.
    if (m_state.hasPendingPointingSteps())
        m_state.advancePointingTour();
    else
        flyBackToMouse();
}

void CompanionCursor::flyBackToMouse()
{
    // The same reading sets the destination and the point from which follow() measures whether the
    // mouse has moved on.
    const QPointF mouse = mouseLocal();
    m_cursorPositionWhenNavigationStarted = mouse;
    m_mode = Mode::navigatingToTarget;
    m_isReturningToCursor = true;
    flyCursor(mouse + CursorPlacement::followOffset, [this] { resumeFollowing(); });
}

void CompanionCursor::resumeFollowing()
{
    // Ends this screen's own pointing, so the shared target goes as well. handleTarget() calls
    // returnToFollowing() by itself, because there the target already belongs to another screen.
    returnToFollowing();
    m_state.clearDetectedElement();
}

void CompanionCursor::returnToFollowing()
{
    // The mouse may have moved on during the flight without a move left to report.
    if (m_motionReported)
        scheduleFollow();
    // Cancelling drops the flight's completion with it. A flight cut halfway also leaves a scale
    // in between, which is why that is set back to 1.
    m_navigationAnimationTimer.cancel();
    m_mode = Mode::followingCursor;
    m_isReturningToCursor = false;
    m_poclaFlightScale = 1;
    clearBubble();
    stopPulsingRing();
    emit changed();
}

void CompanionCursor::clearBubble()
{
    m_navigationBubbleText.clear();
    m_navigationBubbleOpacity = 0;
    m_navigationBubbleScale = 1;
}

void CompanionCursor::startPulsingRing()
{
    stopPulsingRing();
    m_ringElapsed = 0;
    m_pulsingRingTimer = m_clock.repeat(frameInterval, this, [this] {
        // A fixed step per tick, like the flight's frames.
        m_ringElapsed += CursorFlight::frameSeconds;
        // Runs from 1 down to 0 in each period. Halfway, at 0.5, the radius has covered 1 - 0.25 =
        // 75 % of its way and the opacity is 0.35, so the ring shoots out fast and slows down as
        // it fades.
        const double phase = 1 - std::fmod(m_ringElapsed, ringPeriodSeconds) / ringPeriodSeconds;
        m_pulsingRingRadius = CursorPlacement::ringRestRadius
            + (1 - phase * phase) * (CursorPlacement::widestRingRadius - CursorPlacement::ringRestRadius);
        m_pulsingRingOpacity = 0.7 * phase;
        emit changed();
    });
}

void CompanionCursor::stopPulsingRing()
{
    m_pulsingRingTimer.cancel();
    m_pulsingRingRadius = CursorPlacement::ringRestRadius;
    m_pulsingRingOpacity = 0;
}

} // namespace kolvi
