#include "overlay/YorbRegionFocusController.h"

namespace kolvi {

YorbRegionFocusController::YorbRegionFocusController(CompanionManager& companionManager, QObject* parent)
    : QObject(parent)
    , m_companionManager(companionManager)
{
}

void YorbRegionFocusController::start()
{
    m_isStarted = true;
}

} // namespace kolvi
