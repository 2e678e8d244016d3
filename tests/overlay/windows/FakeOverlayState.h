/*
 * Stands in for the companion's overlay state in cursor tests, storing plain values and emitting
 * the matching signal after each change. A tour puts its first step up as the target and queues
 * the rest, and advancing publishes the next one or clears the target when none is left. The
 * counters tell a test how often each happened.
 */
#pragma once

#include "overlay/windows/CursorOverlayState.h"

#include <QQueue>

namespace kolvi::test {

// The companion's published overlay state, kept the way the companion keeps it: a tour publishes
// its stops one at a time, each with a new stop number.
class FakeOverlayState : public CursorOverlayState {
public:
    VoiceMode voiceMode() const override { return m_voiceMode; }
    qreal currentAudioPowerLevel() const override { return m_level; }
    QColor cursorColor() const override { return QColor(0x33, 0x80, 0xff); }
    std::optional<PointingTarget> pointingTarget() const override { return m_target; }
    bool hasPendingPointingSteps() const override { return !queue.isEmpty(); }
    QList<ScreenAnnotation> screenAnnotations() const override { return m_annotations; }

    void advancePointingTour() override
    {
        // Counts the calls, including one that finds the queue empty and so raises clearCount too.
        ++advanceCount;
        if (queue.isEmpty())
            clearDetectedElement();
        else
            publish(queue.dequeue());
    }
    void clearDetectedElement() override
    {
        ++clearCount;
        queue.clear();
        // The target is gone before the signal is sent, so a listener that reads the state sees it
        // cleared.
        m_target.reset();
        emit pointingTargetChanged();
    }

    // Points at the first step and keeps the rest for the tour.
    void startTour(QList<PointingStep> steps)
    {
        // The list must not be empty, as takeFirst needs an element. The queue is filled before
        // publishing, so listeners already see the pending steps.
        const PointingStep first = steps.takeFirst();
        queue.clear();
        for (const PointingStep& step : steps)
            queue.enqueue(step);
        publish(first);
    }
    void publish(const PointingStep& step)
    {
        // The new number tells two stops at the same point apart.
        m_target = PointingTarget{step.screenLocation, step.displayFrame, step.bubbleLabel, ++m_stops};
        emit pointingTargetChanged();
    }
    void setVoiceMode(VoiceMode mode)
    {
        m_voiceMode = mode;
        emit voiceModeChanged();
    }
    void setLevel(qreal level)
    {
        m_level = level;
        emit currentAudioPowerLevelChanged();
    }
    void setAnnotations(QList<ScreenAnnotation> annotations)
    {
        m_annotations = std::move(annotations);
        emit screenAnnotationsChanged();
    }

    QQueue<PointingStep> queue;
    int advanceCount = 0;
    int clearCount = 0;

private:
    VoiceMode m_voiceMode = VoiceMode::resting;
    qreal m_level = 0;
    std::optional<PointingTarget> m_target;
    QList<ScreenAnnotation> m_annotations;
    // Not reset by clearing, so no number is used twice.
    quint64 m_stops = 0;
};

} // namespace kolvi::test
