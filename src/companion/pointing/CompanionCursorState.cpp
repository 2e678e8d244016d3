/*
 * Answers the overlay cursor's questions from three parts of the companion: the voice state, the
 * pointer tour and the annotation publisher. Nothing is copied or stored, so each getter asks its
 * part at the moment of the call. The parts' change signals are passed on as this object's own,
 * which tells a reader when to ask again. In the other direction, two calls go straight on to the
 * tour.
 */
#include "companion/pointing/CompanionCursorState.h"

#include "companion/pointing/PointerTour.h"
#include "companion/pointing/ScreenAnnotationPublisher.h"
#include "overlay/windows/CompanionOverlayState.h"

namespace kolvi {

// The three parts are kept as references and not owned, so they have to outlive the calls made
// through this object.
CompanionCursorState::CompanionCursorState(CompanionOverlayState& voice, PointerTour& tour,
                                           ScreenAnnotationPublisher& annotations, QObject* parent)
    : CursorOverlayState(parent)
    , m_voice(voice)
    , m_tour(tour)
    , m_annotations(annotations)
{
    connect(&voice, &CompanionOverlayState::cursorColorChanged, this, &CursorOverlayState::cursorColorChanged);
    connect(&voice, &CompanionOverlayState::voiceStateChanged, this, &CursorOverlayState::voiceModeChanged);
    connect(&voice, &CompanionOverlayState::currentAudioPowerLevelChanged, this,
            &CursorOverlayState::currentAudioPowerLevelChanged);
    // The tour has no signal for its queue alone; a reader of hasPendingPointingSteps asks again
    // when the target changes.
    connect(&tour, &PointerTour::pointingTargetChanged, this, &CursorOverlayState::pointingTargetChanged);
    connect(&annotations, &ScreenAnnotationPublisher::screenAnnotationsChanged, this,
            &CursorOverlayState::screenAnnotationsChanged);
}

CursorOverlayState::VoiceMode CompanionCursorState::voiceMode() const
{
    switch (m_voice.voiceState()) {
    case CompanionVoiceState::listening:
        return VoiceMode::listening;
    case CompanionVoiceState::processing:
        return VoiceMode::processing;
    // These phases all look like resting to the cursor. They are listed without a default label,
    // so that a compiler warning can point out a phase added later.
    case CompanionVoiceState::idle:
    case CompanionVoiceState::responding:
    case CompanionVoiceState::awaitingUserStep:
        break;
    }
    return VoiceMode::resting;
}

qreal CompanionCursorState::currentAudioPowerLevel() const
{
    return m_voice.currentAudioPowerLevel();
}

QColor CompanionCursorState::cursorColor() const
{
    return m_voice.cursorColor().color();
}

std::optional<PointingTarget> CompanionCursorState::pointingTarget() const
{
    return m_tour.pointingTarget();
}

bool CompanionCursorState::hasPendingPointingSteps() const
{
    // Counts only the stops still to come. At the last stop of a tour this is false although
    // pointingTarget still has a value.
    return !m_tour.pendingPointingStepQueue().isEmpty();
}

QList<ScreenAnnotation> CompanionCursorState::screenAnnotations() const
{
    return m_annotations.screenAnnotations();
}

void CompanionCursorState::advancePointingTour()
{
    m_tour.advancePointingTour();
}

void CompanionCursorState::clearDetectedElement()
{
    m_tour.clearDetectedElement();
}

} // namespace kolvi
