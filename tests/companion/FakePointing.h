#pragma once

#include "companion/pointing/Pointing.h"

namespace kolvi::test {

// What a part asked to be shown on the screens, kept for the test to read.
class RecordingPointing : public Pointing {
public:
    void showOverlay() override { ++overlayShows; }
    void startPointingTour(QList<PointingStep> stops) override { tours << std::move(stops); }
    void clearDetectedElement() override { ++clears; }
    void setScreenAnnotations(QList<ScreenAnnotation> annotations) override { marks << std::move(annotations); }
    void clearPointing() override { ++clears; }

    int overlayShows = 0;
    int clears = 0;
    QList<QList<PointingStep>> tours;
    QList<QList<ScreenAnnotation>> marks;
};

} // namespace kolvi::test
