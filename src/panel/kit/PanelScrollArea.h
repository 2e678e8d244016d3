#pragma once

#include <QScrollArea>

class QScrollBar;

namespace kolvi {

// A scroll area on the panel's glass: no frame and no fill of its own (what it holds shows the
// glass behind it), with a slim indicator in the ink. A vertical one is never wider than the page,
// and its content fades out at its top once scrolled, going under the header above it; a horizontal
// one is a strip of chips: it shows no indicator, the wheel moves it sideways, and its content fades
// out at an edge where more of it lies beyond.
class PanelScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Takes content, whose width (vertical) or height (horizontal) follows the area's.
    explicit PanelScrollArea(QWidget* content, QWidget* parent = nullptr);
    PanelScrollArea(QWidget* content, Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // Gives another view's scroll bar the same slim indicator (a text field's, for one).
    static void styleIndicator(QScrollBar* bar);
    // How long the fade at an edge is.
    static constexpr int fadeWidth = 24;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    Qt::Orientation m_orientation;
};

} // namespace kolvi
