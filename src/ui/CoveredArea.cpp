/*
 * Keeps one frame per shown window and announces their union only when it changes, so repeating
 * the same frame never wakes the listeners.
 */
#include "ui/CoveredArea.h"

namespace kolvi {

CoveredArea& CoveredArea::shared()
{
    static CoveredArea area;
    return area;
}

void CoveredArea::setFrame(const QObject* window, const QRect& frame)
{
    if (frame.isEmpty())
        m_frames.remove(window);
    else
        m_frames.insert(window, frame);
    QRegion region;
    for (const QRect& each : std::as_const(m_frames))
        region += each;
    if (region == m_region)
        return;
    m_region = region;
    emit regionChanged(m_region);
}

} // namespace kolvi
