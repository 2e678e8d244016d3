#pragma once

#include "overlay/windows/CursorOverlayState.h"

namespace kolvi {

class CompanionOverlayState;
class PointerTour;
class ScreenAnnotationPublisher;

// What the overlay's cursor reads of the companion: the voice phase and level, the pointer colour,
// the tour's target and the marks. It only reads the coordinator's parts and hands the overlay's
// two calls on to the tour.
class CompanionCursorState : public CursorOverlayState {
    Q_OBJECT
public:
    CompanionCursorState(CompanionOverlayState& voice, PointerTour& tour, ScreenAnnotationPublisher& annotations,
                         QObject* parent = nullptr);

    VoiceMode voiceMode() const override;
    qreal currentAudioPowerLevel() const override;
    QColor cursorColor() const override;
    std::optional<PointingTarget> pointingTarget() const override;
    bool hasPendingPointingSteps() const override;
    QList<ScreenAnnotation> screenAnnotations() const override;
    void advancePointingTour() override;
    void clearDetectedElement() override;

private:
    CompanionOverlayState& m_voice;
    PointerTour& m_tour;
    ScreenAnnotationPublisher& m_annotations;
};

} // namespace kolvi
