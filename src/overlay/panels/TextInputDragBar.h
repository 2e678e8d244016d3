#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

namespace kolvi {

// The header bar of the typed-request panel's reply: dragging it moves the panel. It reports only
// that a drag began, moved and ended; the panel reads the pointer itself.
class TextInputDragBar : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onDragBegan;
        std::function<void()> onDragChanged;
        std::function<void()> onDragEnded;
    };

    explicit TextInputDragBar(Callbacks callbacks, QWidget* parent = nullptr);

    bool isDragging() const { return m_isDragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Callbacks m_callbacks;
    bool m_isPressed = false;
    bool m_isDragging = false;
    QPoint m_pressPosition;
};

} // namespace kolvi
