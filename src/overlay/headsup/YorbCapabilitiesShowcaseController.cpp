/*
 * Makes the shared controller on the first call, as a child of qApp, which deletes it.
 */
#include "overlay/headsup/YorbCapabilitiesShowcaseController.h"

#include <QCoreApplication>

namespace kolvi {

YorbCapabilitiesShowcaseController& YorbCapabilitiesShowcaseController::shared()
{
    static YorbCapabilitiesShowcaseController* controller = new YorbCapabilitiesShowcaseController(qApp);
    return *controller;
}

} // namespace kolvi
