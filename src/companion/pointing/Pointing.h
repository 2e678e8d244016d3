#pragma once

#include "overlay/windows/PointingTarget.h"
#include "overlay/windows/ScreenAnnotation.h"

#include <QList>

namespace kolvi {

// What a turn shows on the screens: the overlay, the pointer's tour and the marks. The coordinator
// answers; main thread only.
class Pointing {
public:
    virtual ~Pointing() = default;

    // Shows the overlay on every screen, without its welcome, unless it is visible already.
    virtual void showOverlay() = 0;
    // Points at the first stop and queues the rest.
    virtual void startPointingTour(QList<PointingStep> stops) = 0;
    virtual void clearDetectedElement() = 0;
    // A set of marks clears itself after a while.
    virtual void setScreenAnnotations(QList<ScreenAnnotation> annotations) = 0;
    // The pointing target, the pointer's tour and the marks go.
    virtual void clearPointing() = 0;
};

} // namespace kolvi
