/*
 * Combines two separately reported positions into one relative one. Both update methods take the
 * old result, store the new value and then let publishIfChanged compare, so the signal is emitted
 * just when the result differs.
 */
#include "panel/PanelPointerTracker.h"

#include <QWidget>

namespace kolvi {

PanelPointerTracker::PanelPointerTracker(QWidget* space, QObject* parent) : QObject(parent), m_space(space)
{
}

void PanelPointerTracker::updatePointerLocation(std::optional<QPointF> location)
{
    const std::optional<QPointF> before = pointerLocationInMascot();
    m_pointerLocationInPanel = location;
    publishIfChanged(before);
}

void PanelPointerTracker::updateMascotFrame(const QRectF& frame)
{
    const std::optional<QPointF> before = pointerLocationInMascot();
    m_mascotFrameInPanel = frame;
    publishIfChanged(before);
}

void PanelPointerTracker::reportMascotFrame(const QWidget& mascot)
{
    // A mascot outside the row (not yet placed in it) has no frame there.
    if (!m_space || !m_space->isAncestorOf(&mascot))
        return;
    updateMascotFrame(QRectF(mascot.mapTo(m_space, QPoint(0, 0)), mascot.size()));
}

std::optional<QPointF> PanelPointerTracker::pointerLocationInMascot() const
{
    // A default-constructed frame stands for one not yet reported.
    if (!m_pointerLocationInPanel || m_mascotFrameInPanel == QRectF())
        return std::nullopt;
    // Pointer (120, 80) with the mascot's corner at (100, 50) gives (20, 30).
    return *m_pointerLocationInPanel - m_mascotFrameInPanel.topLeft();
}

void PanelPointerTracker::publishIfChanged(const std::optional<QPointF>& before)
{
    // A frame that changes size but keeps its corner emits nothing.
    if (pointerLocationInMascot() != before)
        emit pointerLocationInMascotChanged();
}

} // namespace kolvi
