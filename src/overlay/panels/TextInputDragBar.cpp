/*
 * Turns left-button mouse events into began, changed and ended callbacks for a drag. All three
 * callbacks must be set, since they are called without a check.
 */
#include "overlay/panels/TextInputDragBar.h"

#include <QMouseEvent>

namespace kolvi {

TextInputDragBar::TextInputDragBar(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
}

void TextInputDragBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_isPressed = true;
    m_pressPosition = event->position().toPoint();
}

void TextInputDragBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isPressed)
        return;
    // A drag starts once the pointer has moved by a point.
    if (!m_isDragging) {
        // A press that stays on its pixel remains a click and reports nothing.
        if (event->position().toPoint() == m_pressPosition)
            return;
        m_isDragging = true;
        m_callbacks.onDragBegan();
    }
    m_callbacks.onDragChanged();
}

void TextInputDragBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_isPressed)
        return;
    m_isPressed = false;
    if (!m_isDragging)
        return;
    // Cleared before the callback, so isDragging is already false when the owner hears of the end.
    m_isDragging = false;
    m_callbacks.onDragEnded();
}

} // namespace kolvi
