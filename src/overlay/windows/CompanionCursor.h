#pragma once

#include "overlay/windows/CursorFlight.h"
#include "overlay/windows/CursorPlacement.h"
#include "overlay/windows/PointingTarget.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointF>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

class CursorOverlayState;
class YorbDebugLog;

// What the companion's cursor does on one screen: it trails the mouse, flies to the targets the
// companion publishes for this screen, points at them with a ring and a typed phrase, walks on to
// the next stop of a tour and flies back to the mouse. Positions are in the screen's own space.
// Every screen has its own; they meet only through the companion's published state.
class CompanionCursor : public QObject {
    Q_OBJECT
public:
    enum class PoclaNavigationMode { followingCursor, navigatingToTarget, pointingAtTarget };

    static inline const QStringList navigationPointerPhrases = {
        QStringLiteral("right here!"), QStringLiteral("this one!"),   QStringLiteral("over here!"),
        QStringLiteral("click this!"), QStringLiteral("here it is!"), QStringLiteral("found it!"),
    };
    static constexpr std::chrono::milliseconds followInterval{16};
    static constexpr std::chrono::milliseconds frameInterval{17};
    static constexpr std::chrono::milliseconds tourStopDwell{6000};
    static constexpr std::chrono::milliseconds lastStopDwell{4000};
    static constexpr std::chrono::milliseconds stopFinishPause{500};
    // A mouse this far from where the return flight began cuts the flight short.
    static constexpr double returnCutDistance = 100;
    static constexpr double ringPeriodSeconds = 1.4;

    // Where the mouse is, in global coordinates.
    using PointerSource = std::function<QPointF()>;

    // Where the cursor goes is written to the log, when one is given.
    CompanionCursor(const QRectF& screenFrame, CursorOverlayState& state, Clock& clock, PointerSource pointer,
                    YorbDebugLog* log, QObject* parent = nullptr);

    // The view came on screen: the dot appears beside the mouse and starts following it. Its timers
    // stop when it is destroyed with its view.
    void appear();
    // Called before appear() when the mouse's moves will be reported: the dot then follows those
    // reports instead of asking where the mouse is on every frame, so a still mouse costs nothing.
    void followReportedMotion() { m_motionReported = true; }
    // The mouse moved: one follow step on the next frame, however many moves arrive meanwhile.
    void pointerMoved();

    QRectF screenFrame() const { return m_screenFrame; }
    PoclaNavigationMode mode() const { return m_mode; }
    bool isReturningToCursor() const { return m_isReturningToCursor; }
    QPointF cursorPosition() const { return m_cursorPosition; }
    bool isCursorOnThisScreen() const { return m_isCursorOnThisScreen; }
    double cursorOpacity() const { return m_cursorOpacity; }
    QString navigationBubbleText() const { return m_navigationBubbleText; }
    double navigationBubbleOpacity() const { return m_navigationBubbleOpacity; }
    double navigationBubbleScale() const { return m_navigationBubbleScale; }
    double flightScale() const { return m_poclaFlightScale; }
    double pulsingRingRadius() const { return m_pulsingRingRadius; }
    double pulsingRingOpacity() const { return m_pulsingRingOpacity; }
    double smoothedVoiceAudioIntensity() const { return m_smoothedVoiceAudioIntensity; }
    int pointingDwellGeneration() const { return m_pointingDwellGeneration; }
    // Whether this screen shows the dot (or the spinner in its place).
    bool shouldShowCursor() const;

signals:
    // Anything drawn changed.
    void changed();

private:
    void logInfo(const QString& text) const;
    QPointF mouseLocal() const;
    void follow();
    void scheduleFollow();
    void handleAudioLevel();
    void handleVoiceMode();
    void handleTarget();
    void startNavigatingToElement(QPointF globalTarget);
    void flyCursor(QPointF destination, std::function<void()> completion);
    void beginPointing();
    void typeNavigationBubble(const QString& phrase, qsizetype index, int generation);
    void scheduleEndOfDwell(int generation);
    void endStop(int generation);
    void finishStop(int generation);
    bool isCurrentStop(int generation) const;
    void flyBackToMouse();
    void resumeFollowing();
    // Drops a flight or stop without touching the companion's target.
    void returnToFollowing();
    void startPulsingRing();
    void stopPulsingRing();
    void clearBubble();

    QRectF m_screenFrame;
    CursorPlacement m_placement;
    CursorOverlayState& m_state;
    Clock& m_clock;
    YorbDebugLog* m_log;
    PointerSource m_pointer;

    QPointF m_cursorPosition;
    bool m_isCursorOnThisScreen = false;
    double m_cursorOpacity = 0;
    PoclaNavigationMode m_mode = PoclaNavigationMode::followingCursor;
    QString m_navigationBubbleText;
    double m_navigationBubbleOpacity = 0;
    QPointF m_cursorPositionWhenNavigationStarted;
    double m_poclaFlightScale = 1;
    double m_navigationBubbleScale = 1;
    bool m_isReturningToCursor = false;
    double m_pulsingRingRadius = CursorPlacement::ringRestRadius;
    double m_pulsingRingOpacity = 0;
    double m_ringElapsed = 0;
    int m_pointingDwellGeneration = 0;
    double m_smoothedVoiceAudioIntensity = 0;
    // The last target this view took or passed on, so a repeated announcement changes nothing.
    std::optional<PointingTarget> m_lastTarget;

    bool m_motionReported = false;
    // Following the mouse: a repeating poll, or one step after a reported move.
    TimerHandle m_timer;
    TimerHandle m_navigationAnimationTimer;
    TimerHandle m_pulsingRingTimer;
    // The next typing, dwell or pause step of the current stop.
    TimerHandle m_stopStep;
    std::optional<CursorFlight> m_flight;
    int m_flightFrame = 0;
    std::function<void()> m_flightCompletion;
};

} // namespace kolvi
