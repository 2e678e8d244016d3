/*
 * Watches the tracked rows' events through one filter and turns them into a single hovered id,
 * signalled only when it changes.
 */
#include "panel/kit/HoverTracker.h"

#include <QEvent>
#include <QWidget>

namespace kolvi {

void HoverTracker::track(QWidget* row, const QString& id)
{
    m_rows.insert(row, id);
    row->installEventFilter(this);
    // The row is already being destroyed here, so its pointer serves only as a key, and the id
    // comes from the capture.
    connect(row, &QObject::destroyed, this, [this, id](QObject* gone) {
        m_rows.remove(gone);
        leave(id);
    });
}

void HoverTracker::enter(const QString& id)
{
    setHoveredId(id);
}

void HoverTracker::leave(const QString& id)
{
    if (m_hoveredId == id)
        setHoveredId(QString());
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    const auto row = m_rows.constFind(watched);
    if (row == m_rows.constEnd())
        return false;
    // A row hidden under the pointer must not stay hovered.
    if (event->type() == QEvent::Enter)
        enter(*row);
    else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
        leave(*row);
    return false;
}

void HoverTracker::setHoveredId(const QString& id)
{
    if (id == m_hoveredId)
        return;
    m_hoveredId = id;
    emit hoveredIdChanged();
}

} // namespace kolvi
