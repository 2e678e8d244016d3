#include "overlay/YorbRegionFocusController.h"

#include "overlay/YorbOptionHoldMonitor.h"
#include "platform/x11/XInputKeyListener.h"

namespace kolvi {

YorbRegionFocusController::YorbRegionFocusController(CompanionOverlayState& companionState, Clock& clock,
                                                     KeySourceFactory makeKeySource, QObject* parent)
    : QObject(parent)
    , m_companionState(companionState)
    , m_clock(clock)
    , m_makeKeySource(std::move(makeKeySource))
{
    if (!m_makeKeySource) {
        m_makeKeySource = [](const QSet<quint32>& keysyms) { return std::make_unique<XInputKeyListener>(keysyms); };
    }
}

YorbRegionFocusController::~YorbRegionFocusController() = default;

void YorbRegionFocusController::start()
{
    if (m_optionHoldMonitor)
        return;
    // The handlers run on a later turn of the event loop, and not at all once the controller is gone.
    QPointer<YorbRegionFocusController> self(this);
    auto later = [self](void (YorbRegionFocusController::*step)()) {
        return [self, step] {
            QMetaObject::invokeMethod(
                self, [self, step] { (self->*step)(); }, Qt::QueuedConnection);
        };
    };
    m_optionHoldMonitor = std::make_unique<YorbOptionHoldMonitor>(m_makeKeySource(YorbOptionHoldMonitor::interruptingKeysyms()),
                                                                  m_clock, later(&YorbRegionFocusController::beginLasso),
                                                                  later(&YorbRegionFocusController::finishLasso));
}

void YorbRegionFocusController::stop()
{
    m_optionHoldMonitor.reset();
}

void YorbRegionFocusController::beginLasso()
{
    // The lasso window and its trail belong to the overlay's gesture views.
}

void YorbRegionFocusController::finishLasso()
{
    // Capturing the circled region belongs to the overlay's gesture views.
}

} // namespace kolvi
