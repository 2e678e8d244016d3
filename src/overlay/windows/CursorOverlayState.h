#pragma once

#include "overlay/windows/PointingTarget.h"
#include "overlay/windows/ScreenAnnotation.h"

#include <QColor>
#include <QList>
#include <QObject>

#include <optional>

namespace kolvi {

// What the overlay reads of the companion, and the two things it may ask of it. The companion
// publishes this; the overlay never decides anything by itself. Main thread only.
class CursorOverlayState : public QObject {
    Q_OBJECT
public:
    // The part of the companion's voice phase the cursor follows.
    enum class VoiceMode {
        resting, // idle, responding or waiting for the user's step
        listening, // the push-to-talk recording runs: the level swells the cursor
        processing, // a request is being answered: the spinner replaces the cursor
    };
    Q_ENUM(VoiceMode)

    using QObject::QObject;

    virtual VoiceMode voiceMode() const = 0;
    // Microphone level of the running recording, 0 to 1.
    virtual qreal currentAudioPowerLevel() const = 0;
    // The user's pointer colour: cursor, bubble and ring.
    virtual QColor cursorColor() const = 0;
    // The target pointed at now, if any.
    virtual std::optional<PointingTarget> pointingTarget() const = 0;
    // Whether more stops of the current tour wait after this one.
    virtual bool hasPendingPointingSteps() const = 0;
    // Every screen's marks; each overlay draws those of its own screen.
    virtual QList<ScreenAnnotation> screenAnnotations() const = 0;

    // A stop's dwell is over and more stops wait: publish the next one (or clear the target when
    // none is left).
    virtual void advancePointingTour() = 0;
    // The cursor is back with the mouse: clear the target and the rest of the tour.
    virtual void clearDetectedElement() = 0;

signals:
    void voiceModeChanged();
    void currentAudioPowerLevelChanged();
    void cursorColorChanged();
    // Raised for every published stop (stopNumber changes) and when the target is cleared.
    void pointingTargetChanged();
    void screenAnnotationsChanged();
};

} // namespace kolvi
